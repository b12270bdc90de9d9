#include "gui/app/TFAbout.h"

#include "app/MakerUrls.h"
#include "app/VersionCheck.h"
#include "gui/common/FlatButton.h"
#include "gui/common/ProgramState.h"
#include "gui/common/Style.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QShowEvent>

// The picture comes from a resource file compiled into the static GUI library; its
// registration has to be pulled in by hand, or the linker drops it.
static void initAboutResources()
{
    Q_INIT_RESOURCE(about);
}

namespace qx::gui
{

namespace
{
constexpr int kWidth = 425;
constexpr int kHeight = 148;
} // namespace

TFAbout::TFAbout(Prompt&, QWidget* parent)
    : QDialog(parent), m_openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("TFAbout"));
    applyWindowStyle(this);
    makeFixedDialog(this, kWidth, kHeight);
    setWindowTitle(QStringLiteral("About..."));

    initAboutResources();
    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("Image2"));
    m_logo->setGeometry(32, 24, 81, 81);
    QPixmap logo(QStringLiteral(":/about/logo.png"));
    logo.setDevicePixelRatio(static_cast<qreal>(logo.width()) / 81.0);
    m_logo->setPixmap(logo);
    m_logo->setCursor(Qt::PointingHandCursor);
    m_logo->installEventFilter(this);

    addLabel("Label1", 128, 24)->setText(QStringLiteral("Software Atelier "));
    m_desc = addLabel("Label2", 128, 39);
    addLabel("Label6", 128, 62)->setText(QStringLiteral("Software Code : "));
    addLabel("Label9", 240, 62)->setText(QStringLiteral("QX40917"));
    addLabel("Label3", 128, 77)->setText(QStringLiteral("Version :"));
    addLabel("Label10", 240, 77)->setText(QString::fromLatin1(kOwnVersion));
    addLabel("Label8", 128, 93)->setText(QStringLiteral("Document Code :"));
    addLabel("Label12", 240, 93)->setText(QStringLiteral("QM40917"));
    m_address = addLabel("Label4", 316, 131);
    m_address->setText(QString::fromStdString(webAddressText(QX_MAKER_URL)));
    QPalette blue = m_address->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    m_address->setPalette(blue);
    m_address->setCursor(Qt::PointingHandCursor);
    m_address->installEventFilter(this);

    m_ok = new FlatButton(QStringLiteral("LbButton1"), QStringLiteral("ok"), this);
    m_ok->setGeometry(32, 115, 81, 22);
    m_ok->setIconSize(QSize(16, 16));
    m_ok->setText(QStringLiteral("OK"));
    connect(m_ok, &QToolButton::clicked, this, &QDialog::accept);
    FormShow();
}

QLabel* TFAbout::addLabel(const char* name, int left, int top)
{
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    label->move(left, top);
    return label;
}

void TFAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFAbout::FormShow()
{
    m_desc->setText(qs(Product::SW_Desc));
    for (QLabel* label : findChildren<QLabel*>())
        label->adjustSize();
    m_logo->resize(81, 81);
    // The address ends at the right margin even when the server's name is long.
    m_address->move(qMin(316, kWidth - 8 - m_address->width()), 131);
    setFixedSize(kWidth, kHeight);
}

bool TFAbout::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_logo || watched == m_address) && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openHomePage();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFAbout::openHomePage()
{
    m_openUrl(QUrl(QString::fromStdString(homePageUrl(QX_MAKER_URL))));
}

} // namespace qx::gui
