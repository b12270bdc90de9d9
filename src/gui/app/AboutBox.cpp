#include "gui/app/AboutBox.h"

#include "app/MakerUrls.h"
#include "app/VersionCheck.h"
#include "gui/common/FlatButton.h"
#include "gui/common/ProgramState.h"
#include "gui/common/Style.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include <utility>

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
// The size of the box at the system's font size.
constexpr QSize kDesignSize(425, 148);
constexpr int kLogoSize = 81;
} // namespace

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent), m_openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("TFAbout"));
    applyWindowStyle(this);
    makeFixedDialog(this, kDesignSize.width(), kDesignSize.height());
    setWindowTitle(QStringLiteral("About..."));

    initAboutResources();
    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("Image2"));
    m_logo->setFixedSize(kLogoSize, kLogoSize);
    QPixmap logo(QStringLiteral(":/about/logo.png"));
    logo.setDevicePixelRatio(static_cast<qreal>(logo.width()) / kLogoSize);
    m_logo->setPixmap(logo);
    m_logo->setCursor(Qt::PointingHandCursor);
    m_logo->installEventFilter(this);

    // The product's name and description, then its identity as names and values in two columns.
    auto* identity = new QGridLayout;
    identity->setContentsMargins(0, 0, 0, 0);
    identity->setHorizontalSpacing(8);
    identity->setVerticalSpacing(2);
    identity->addWidget(addLabel("Label1", QStringLiteral("Software Atelier ")), 0, 0, 1, 2);
    m_desc = addLabel("Label2", qs(Product::kDescription));
    identity->addWidget(m_desc, 1, 0, 1, 2);
    identity->setRowMinimumHeight(2, 8);
    const std::pair<const char*, const char*> rows[][2] = {
        {{"Label6", "Software Code : "}, {"Label9", "QX40917"}},
        {{"Label3", "Version :"}, {"Label10", kOwnVersion}},
        {{"Label8", "Document Code :"}, {"Label12", "QM40917"}},
    };
    int row = 3;
    for (const auto& [name, value] : rows) {
        identity->addWidget(addLabel(name.first, QString::fromLatin1(name.second)), row, 0);
        identity->addWidget(addLabel(value.first, QString::fromLatin1(value.second)), row, 1);
        ++row;
    }
    // The names' column as wide as the design gives it, the values' the rest.
    identity->setColumnMinimumWidth(0, 104);
    identity->setColumnStretch(1, 1);
    identity->setRowStretch(row, 1);

    m_address = addLabel("Label4", QString::fromStdString(webAddressText(QX_MAKER_URL)));
    QPalette blue = m_address->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    m_address->setPalette(blue);
    m_address->setCursor(Qt::PointingHandCursor);
    m_address->installEventFilter(this);

    m_ok = new FlatButton(QStringLiteral("LbButton1"), QStringLiteral("ok"), this);
    m_ok->setMinimumSize(kLogoSize, 22);
    m_ok->setIconSize(QSize(16, 16));
    m_ok->setText(QStringLiteral("OK"));
    connect(m_ok, &QToolButton::clicked, this, &QDialog::accept);

    // The logo with OK below it on the left, the identity right of it, the maker's address at
    // the bottom right.
    auto* contents = new QGridLayout;
    contents->setContentsMargins(32, 24, 8, 4);
    contents->setHorizontalSpacing(15);
    contents->setVerticalSpacing(10);
    contents->addWidget(m_logo, 0, 0, Qt::AlignTop);
    contents->addLayout(identity, 0, 1);
    contents->addWidget(m_ok, 1, 0);
    contents->addWidget(m_address, 1, 1, Qt::AlignRight | Qt::AlignBottom);
    contents->setColumnStretch(1, 1);
    layOutAtLeast(this, contents, kDesignSize);
    layout()->activate();
}

QLabel* AboutBox::addLabel(const char* name, const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

void AboutBox::run()
{
    exec();
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_logo || watched == m_address) && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openHomePage();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AboutBox::openHomePage()
{
    m_openUrl(QUrl(QString::fromStdString(homePageUrl(QX_MAKER_URL))));
}

} // namespace qx::gui
