#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class QLabel;

namespace qx::gui
{

class FlatButton;

// The about box: the product's identity. Its texts are fixed, not taken from the text table.
class AboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    // How the home page is opened (the web browser); tests replace it.
    void setUrlOpener(std::function<void(const QUrl&)> opener) { m_openUrl = std::move(opener); }

    // Shows the box until OK or its close box ends it; it has nothing to hand back.
    void run();

protected:
    // A click on the logo or on the maker's address opens the maker's home page.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* addLabel(const char* name, const QString& text);
    void openHomePage();

    std::function<void(const QUrl&)> m_openUrl;
    QLabel* m_logo;
    QLabel* m_desc;
    QLabel* m_address;
    FlatButton* m_ok;
};

} // namespace qx::gui
