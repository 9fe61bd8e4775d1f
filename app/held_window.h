// The POS rows held back, as a window: per row its table, ID, since when, and each problem's
// field and reason (what to correct in the POS). Opened from the status area ("Held..."); not
// modal. Reads velka_held.json of the data folder read-only on each refresh; a file that cannot
// be read is said in the window.
#pragma once

#include <QDialog>

class QLabel;
class QTreeWidget;

namespace velka::app {

class HeldWindow : public QDialog {
    Q_OBJECT
public:
    HeldWindow(QString dataFolder, QWidget* parent = nullptr);

    void refresh();

    QTreeWidget* rowList;  // Table, ID, Held since, Field, Reason: one line per problem
    QLabel* summary;       // "3 rows held" or why the file cannot be read

private:
    QString dataFolder_;
};

}  // namespace velka::app
