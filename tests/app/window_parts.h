// The controls of a MainWindow, found by their object names as a style sheet would address
// them: the window keeps its widgets to itself.
#pragma once

#include "app/main_window.h"
#include "app/spin_edit.h"
#include "app/status_area.h"
#include "app/tray_icon.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace velka::test {

// Gives tests direct access to a window's controls without the window having to expose them.
// parts() looks every control up by type and object name and returns plain pointers, which belong
// to the window and must not outlive it. Since the lookup is repeated with each call, callers can
// simply write parts(window).x where they need it. A renamed or retyped control gives a null
// pointer and no compile error.
struct WindowParts {
    app::SpinEdit* docsMinutes;
    app::SpinEdit* productsMinutes;
    QTimer* docsTimer;
    QTimer* productsTimer;
    QCheckBox* syncImagesBox;
    app::SpinEdit* minimumQuantity;
    QLabel* minimumQuantityLabel;
    QPushButton* syncDocsButton;
    QPushButton* syncProductsButton;
    QPushButton* resetSyncButton;
    QLabel* waitPanel;
    QFrame* waitFrame;
    QProgressBar* waitBar;
    QLabel* waitStep;
    QPushButton* waitCancel;
    QWidget* settingsView;
    app::StatusArea* statusArea;
    app::TrayIcon* tray;  // null where the desktop has no tray
};

inline WindowParts parts(const app::MainWindow& window) {
    // The first parameter is never read; the typed null pointer only lets the compiler deduce T.
    // findChild searches the whole tree below the window, not just its direct children.
    auto find = [&window]<typename T>(T*, const char* name) { return window.findChild<T*>(QString::fromLatin1(name)); };
    // Matched to the fields by position: swapping two entries of the same type, such as docs_time
    // and products_time, would compile and quietly exchange the controls.
    return {find(static_cast<app::SpinEdit*>(nullptr), "docs_time"),
            find(static_cast<app::SpinEdit*>(nullptr), "products_time"),
            find(static_cast<QTimer*>(nullptr), "docs_timer"),
            find(static_cast<QTimer*>(nullptr), "products_timer"),
            find(static_cast<QCheckBox*>(nullptr), "sync_images"),
            find(static_cast<app::SpinEdit*>(nullptr), "minquantity"),
            find(static_cast<QLabel*>(nullptr), "minquantity_label"),
            find(static_cast<QPushButton*>(nullptr), "sync_docs_button"),
            find(static_cast<QPushButton*>(nullptr), "sync_products_button"),
            find(static_cast<QPushButton*>(nullptr), "reset_sync_button"),
            find(static_cast<QLabel*>(nullptr), "wait_panel"),
            find(static_cast<QFrame*>(nullptr), "wait_frame"),
            find(static_cast<QProgressBar*>(nullptr), "wait_bar"),
            find(static_cast<QLabel*>(nullptr), "wait_step"),
            find(static_cast<QPushButton*>(nullptr), "wait_cancel"),
            find(static_cast<QWidget*>(nullptr), "settings_view"),
            find(static_cast<app::StatusArea*>(nullptr), "status_area"),
            find(static_cast<app::TrayIcon*>(nullptr), "tray_icon")};
}

}  // namespace velka::test
