#pragma once

#include <QAbstractButton>
#include <QWidget>

namespace qx::gui
{

// The header of a category panel: its caption in grey bold and an expand/collapse glyph on the
// right, on the panels' header colour. Clicking it collapses or expands the panel.
class CategoryPanelHeader : public QAbstractButton
{
    Q_OBJECT
public:
    explicit CategoryPanelHeader(QWidget* parent = nullptr);
    void setExpanded(bool expanded);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_expanded = true;
};

// A collapsible category panel: a header over a body. The body's own layout (set by the user of
// the panel) decides its height; collapsed, only the header shows.
class CategoryPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 24;

    CategoryPanel(const QString& objectName, QWidget* parent = nullptr);

    QWidget* body() const { return m_body; }
    CategoryPanelHeader* header() const { return m_header; }
    void setCaption(const QString& caption);
    QString caption() const;

    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);

signals:
    void collapsedChanged(bool collapsed);

private:
    CategoryPanelHeader* m_header;
    QWidget* m_body;
    bool m_collapsed = false;
};

} // namespace qx::gui
