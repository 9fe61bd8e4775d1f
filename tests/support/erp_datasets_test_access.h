// The data module's datasets as the tests drive them: ErpDatasets with its own datasets, the
// answer texts and the state that coordinates lines and totals made reachable, so that a test
// can post rows through the hooks and look at what they did. Test code only; the program
// reaches the datasets through ErpDatasets' named operations.
#pragma once

#include "erp/erp_datasets.h"

namespace velka::erp {

struct ErpDatasetsTestAccess : ErpDatasets {
    using ErpDatasets::ErpDatasets;

    using ErpDatasets::erpDatabase;

    using ErpDatasets::applyLookupSortOrders;
    using ErpDatasets::lastFreeLinePosition_;
    using ErpDatasets::linesChangedSinceTotals_;

    using ErpDatasets::apouhkh;
    using ErpDatasets::apouhkh_pedia;
    using ErpDatasets::diakanonismos;
    using ErpDatasets::doy;
    using ErpDatasets::eidhpar;
    using ErpDatasets::epaggelmata;
    using ErpDatasets::fpa;
    using ErpDatasets::fpam;
    using ErpDatasets::genquery;
    using ErpDatasets::genquery2;
    using ErpDatasets::grammes;
    using ErpDatasets::kathgories;
    using ErpDatasets::monades;
    using ErpDatasets::naioxi;
    using ErpDatasets::omades;
    using ErpDatasets::pelates;
    using ErpDatasets::poleis;
    using ErpDatasets::pvlhseis;
    using ErpDatasets::skopos;
    using ErpDatasets::sxeseis;
    using ErpDatasets::tameia;
    using ErpDatasets::tameiam;
    using ErpDatasets::telosQ;
    using ErpDatasets::tropos;

    // The same datasets of a data module made elsewhere (a started ErpSession).
    static db::Dataset& documentTypesOf(ErpDatasets& erp) { return erp.eidhpar; }
    static db::Dataset& answerTextsOf(ErpDatasets& erp) { return erp.naioxi; }
    // The ERP connection of a data module made elsewhere (a started ErpSession).
    static db::Connection& connectionOf(ErpDatasets& erp) { return erp.erpDatabase; }
};

}  // namespace velka::erp
