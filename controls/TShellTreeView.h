#pragma once

#include <QTreeWidget>

#include <memory>

class QFileIconProvider;

// The folder tree from the Desktop down: folders only, no hidden ones, children read once on
// first expansion, nothing watched. A node either has a file-system path or, for the computer
// and the trash, only its display name.
class TShellTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TShellTreeView(QWidget* parent = nullptr);
    ~TShellTreeView() override;

    // Builds the Desktop node, expands it one level and selects it: the first change.
    void Populate();

    // The selected node's path; a pathless node gives its display name; nothing selected gives "".
    QString Path() const;
    static QString Path(const QTreeWidgetItem* item);
    // The path exactly as the file system has it, which need not be UTF-8; empty for a pathless
    // node and for none.
    QByteArray PathBytes() const;
    static QByteArray PathBytes(const QTreeWidgetItem* item);

    // Where the Desktop node points: the user's desktop folder, or home where there is none.
    static QString DesktopPath();

    // Brings a row into view, sideways too: its icon and as much of its name as the tree has room
    // for.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
    // Raised once for every change of the selection.
    void Change();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    enum NodeKind { Desktop = QTreeWidgetItem::UserType, Folder, Computer, Trash };

    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, NodeKind kind, const QString& name,
                             const QByteArray& path, const QIcon& icon, bool mayHaveChildren);
    void readChildren(QTreeWidgetItem* item);
    void addSubfolders(QTreeWidgetItem* parent, const QByteArray& folder);
    void addVolumes(QTreeWidgetItem* computer);
    void onExpanded(QTreeWidgetItem* item);
    void onCollapsed(QTreeWidgetItem* item);
    void onCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);

    std::unique_ptr<QFileIconProvider> icons_;
};
