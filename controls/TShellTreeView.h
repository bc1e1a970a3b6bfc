#pragma once

#include <QTreeWidget>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

class QFileIconProvider;
template <class T> class BackgroundJob;

// The folder tree from the Desktop down: folders only, no hidden ones, children read once on
// first expansion, nothing watched. A node either has a file-system path or, for the computer
// and the trash, only its display name.
//
// A node's children are read on a thread of their own, waited for a short while: children that
// come by then show at once; otherwise the node shows a row "Чтение папки…" (no path, not
// selectable) until they come. A node collapsed meanwhile drops them, and reads them again when it
// is next expanded.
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

    // The row a node shows while its children are on their way.
    static QString ReadingText();
    // How long the expansion of a node waits for its children before it shows that row: the time
    // their reading has been at it, not counting what it waited for a processor, and at most
    // kLongestWait by the clock.
    static constexpr std::chrono::milliseconds kShortWait{60};
    static constexpr std::chrono::milliseconds kLongestWait{1500};
    // Called on a reading's own thread, with the folder, before it is read: where a test holds a
    // reading, as a hung mount would.
    void setReadingHook(std::function<void(const QByteArray& folder)> hook);

signals:
    // Raised once for every change of the selection.
    void Change();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A new palette (the theme's, or the window's white) keeps the tree's own colours.
    void changeEvent(QEvent* event) override;
    // F5 reads the selected node's folders again: nothing watches the disk.
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum NodeKind { Desktop = QTreeWidgetItem::UserType, Folder, Computer, Trash, Reading };
    struct Children;
    using ChildrenJob = BackgroundJob<Children>;
    // A node whose children are on their way, and the row that says so.
    struct Pending
    {
        std::shared_ptr<ChildrenJob> job;
        QTreeWidgetItem* readingRow;
    };

    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, NodeKind kind, const QString& name,
                             const QByteArray& path, const QIcon& icon, bool mayHaveChildren);
    void readChildren(QTreeWidgetItem* item);
    void addChildren(QTreeWidgetItem* item, Children children);
    void onChildrenRead(QTreeWidgetItem* item, Children children);
    void dropPending(QTreeWidgetItem* item);
    void dropAllPending();
    void onExpanded(QTreeWidgetItem* item);
    void onCollapsed(QTreeWidgetItem* item);
    void onCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void keepColours();
    void readAgain(QTreeWidgetItem* item);

    std::unique_ptr<QFileIconProvider> icons_;
    std::map<QTreeWidgetItem*, Pending> pending_;
    std::function<void(const QByteArray&)> readingHook_;
    bool keepingColours_ = false;
};
