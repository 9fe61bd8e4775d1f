#include "app/splash.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

namespace velka::app {

namespace {

// The picture: the program's initials in a circle, drawn so no image file has to ship.
QPixmap splashPicture() {
    QPixmap picture(120, 120);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1f, 0x5f, 0x9f), 4));
    p.setBrush(QColor(0xe8, 0xf0, 0xf8));
    p.drawEllipse(QRectF(4, 4, 112, 112));
    QFont font = p.font();
    font.setPixelSize(40);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x1f, 0x5f, 0x9f));
    p.drawText(QRectF(0, 0, 120, 120), Qt::AlignCenter, QStringLiteral("VC"));
    return picture;
}

}  // namespace

Splash::Splash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("splash"));
    setFixedSize(400, 300);
    setCursor(Qt::WaitCursor);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    // The lowered panel that fills the window.
    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);

    auto* picture = new QLabel(panel);
    picture->setPixmap(splashPicture());
    picture->setAlignment(Qt::AlignCenter);

    upperLabel = new QLabel(QStringLiteral("Παρακαλώ περιμένετε"), panel);
    upperLabel->setObjectName(QStringLiteral("Label1"));
    upperLabel->setAlignment(Qt::AlignCenter);
    // A long database path must not widen the fixed window.
    upperLabel->setWordWrap(true);
    lowerLabel = new QLabel(QStringLiteral("Αναμονή για άνοιγμα βάσης δεδομένων"), panel);
    lowerLabel->setObjectName(QStringLiteral("Label2"));
    lowerLabel->setAlignment(Qt::AlignCenter);

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 24, 12, 20);
    column->addStretch(1);
    column->addWidget(picture);
    column->addStretch(2);
    column->addWidget(upperLabel);
    column->addWidget(lowerLabel);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Splash::showAndPaint() {
    show();
    repaint();
    // The window system needs one turn to map and expose the window before the long start-up.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace velka::app
