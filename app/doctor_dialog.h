// The "Check installation" dialog: the checks `doctor` prints, a row each with OK, WARN or FAIL,
// what was found and the fix, and a button that runs them again. The window shows it at its
// first start and from a button.
#pragma once

#include "sync/installation_checks.h"

#include <QDialog>
#include <functional>

class QLabel;
class QTableWidget;

namespace velka::app {

class DoctorDialog : public QDialog {
    Q_OBJECT
public:
    // `check` runs the checks (checkConnector on the window's connector); called at once and
    // by "Check again". It reports failures as checks and does not raise.
    using Check = std::function<sync::InstallationReport()>;
    explicit DoctorDialog(Check check, QWidget* parent = nullptr);

    QTableWidget* checks() const { return checks_; }
    QLabel* status() const { return status_; }

    void runChecks();

private:
    Check check_;
    QTableWidget* checks_;
    QLabel* status_;
};

}  // namespace velka::app
