// The data module's datasets as the tests drive them: ErpDatasets with the datasets of its
// domains, the answer texts and the state that coordinates lines and totals made reachable by
// their own names, so that a test can post rows through the hooks and look at what they did.
// Test code only; the program reaches the datasets through ErpDatasets' named operations.
#pragma once

#include "erp/erp_datasets.h"

namespace velka::erp {

struct ErpDatasetsTestAccess : ErpDatasets {
    using ErpDatasets::ErpDatasets;

    using ErpDatasets::erpDatabase;

    using ErpDatasets::applyLookupSortOrders;
    using ErpDatasets::naioxi;

    // Customers and their lookup sources.
    db::Dataset& pelates = customerDatasets_.pelates;
    db::Dataset& doy = customerDatasets_.doy;
    db::Dataset& sxeseis = customerDatasets_.sxeseis;
    db::Dataset& poleis = customerDatasets_.poleis;
    db::Dataset& epaggelmata = customerDatasets_.epaggelmata;

    // Items, groups, categories, units, VAT rates.
    db::Dataset& apouhkh = itemDatasets_.apouhkh;
    db::Dataset& apouhkh_pedia = itemDatasets_.apouhkh_pedia;
    db::Dataset& omades = itemDatasets_.omades;
    db::Dataset& kathgories = itemDatasets_.kathgories;
    db::Dataset& monades = itemDatasets_.monades;
    db::Dataset& fpa = itemDatasets_.fpa;
    db::Dataset& fpam = itemDatasets_.fpam;

    // Documents, lines, document types and their lookup sources.
    db::Dataset& pvlhseis = documentDatasets_.pvlhseis;
    db::Dataset& grammes = documentDatasets_.grammes;
    db::Dataset& eidhpar = documentDatasets_.eidhpar;
    db::Dataset& diakanonismos = documentDatasets_.diakanonismos;
    db::Dataset& tropos = documentDatasets_.tropos;
    db::Dataset& skopos = documentDatasets_.skopos;
    db::Dataset& tameia = documentDatasets_.tameia;
    db::Dataset& tameiam = documentDatasets_.tameiam;

    // The state that coordinates the lines and the document totals.
    bool& linesChangedSinceTotals_ = documentDatasets_.linesChangedSinceTotals_;
    int& lastFreeLinePosition_ = documentDatasets_.lastFreeLinePosition_;

    // The same datasets of a data module made elsewhere (a started ErpSession).
    static db::Dataset& documentTypesOf(ErpDatasets& erp) { return erp.documentDatasets_.eidhpar; }
    static db::Dataset& answerTextsOf(ErpDatasets& erp) { return erp.naioxi; }
    // The ERP connection of a data module made elsewhere (a started ErpSession).
    static db::Connection& connectionOf(ErpDatasets& erp) { return erp.erpDatabase; }
};

}  // namespace velka::erp
