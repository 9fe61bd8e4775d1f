// The "Verify" dialog: the POS orders of a range of days against their ERP documents, as the
// command `verify` prints them: a row per day (orders, documents, missing, different, extra,
// POS total, ERP total), a row "undated" when POS orders have no date, and a row per
// difference. It opens on yesterday and today; the dates can be changed and the comparison
// made again.
#pragma once

#include "sync/verification.h"

#include <QDialog>
#include <functional>

class QDateEdit;
class QLabel;
class QTableWidget;

namespace velka::app {

class VerifyDialog : public QDialog {
    Q_OBJECT
public:
    // `reconcile` makes the comparison (reconcileOrders on the window's connector); it may
    // raise velka::Error or db::DatabaseError, shown in the dialog. Called at once with
    // yesterday and today (`today` is the window's date).
    using Reconcile = std::function<sync::Reconciliation(const QDate& from, const QDate& to)>;
    VerifyDialog(Reconcile reconcile, const QDate& today, QWidget* parent = nullptr);

    QTableWidget* days() const { return days_; }
    QTableWidget* differences() const { return differences_; }
    QLabel* status() const { return status_; }
    QDateEdit* from() const { return from_; }
    QDateEdit* to() const { return to_; }

    // Compares the range the date fields hold and shows the result.
    void verify();

private:
    void show(const sync::Reconciliation& report);

    Reconcile reconcile_;
    QDateEdit* from_;
    QDateEdit* to_;
    QTableWidget* days_;
    QTableWidget* differences_;
    QLabel* status_;
};

}  // namespace velka::app
