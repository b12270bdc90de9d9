#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class QLabel;

namespace qx::gui
{

class Prompt;
class FlatButton;

// The about box: the product's identity. Its texts are fixed, not taken from the text table.
class TFAbout : public QDialog
{
    Q_OBJECT
public:
    TFAbout(Prompt& prompt, QWidget* parent = nullptr);

    // How the home page is opened (the web browser); tests replace it.
    void setUrlOpener(std::function<void(const QUrl&)> opener) { m_openUrl = std::move(opener); }

    void FormShow();
    void openHomePage();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* addLabel(const char* name, int left, int top);

    std::function<void(const QUrl&)> m_openUrl;
    QLabel* m_logo;
    QLabel* m_desc;
    QLabel* m_address;
    FlatButton* m_ok;
};

} // namespace qx::gui
