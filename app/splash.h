// The splash window shown while the data module starts: borderless, white, 400 x 300, centred
// on the screen, with the hourglass cursor. It has no behaviour of its own; the start-up writes
// the database path into its upper label. Owned by main() until it is destroyed.
#pragma once

#include <QWidget>

class QLabel;

namespace velka::app {

class Splash : public QWidget {
    Q_OBJECT
public:
    explicit Splash(QWidget* parent = nullptr);

    QLabel* upperLabel;  // "Παρακαλώ περιμένετε"; the start-up replaces it with the database path
    QLabel* lowerLabel;  // "Αναμονή για άνοιγμα βάσης δεδομένων"

    // Shows the window and paints it at once, before any event loop runs.
    void showAndPaint();
};

}  // namespace velka::app
