#include "TShellTreeView.h"

#include "BackgroundJob.h"
#include "FormLook.h"
#include "NameText.h"
#include "NetworkPlace.h"
#include "TreeListing.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>

#include <utility>

namespace {

constexpr int kIndent = 19;
constexpr int kPathRole = Qt::UserRole;
constexpr int kReadRole = Qt::UserRole + 1;
constexpr int kPlainFolderRole = Qt::UserRole + 2; // shows the open-folder icon when selected

QIcon themeIcon(const char* name, QStyle::StandardPixmap fallback, const QWidget* widget)
{
    return QIcon::fromTheme(QLatin1String(name), widget->style()->standardIcon(fallback));
}

// The nodes of a folder's subfolders, or of the computer's volumes, made on the reading's thread:
// a node belongs to no tree until it is added, so nothing of the tree is touched there. What is not
// added goes with them.
QTreeWidgetItem* makeNode(int kind, const QString& name, const QByteArray& path)
{
    auto* item = new QTreeWidgetItem(kind);
    item->setText(0, name);
    item->setData(0, kPathRole, path);
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

} // namespace

struct TShellTreeView::Children
{
    Children() = default;
    Children(Children&& other) noexcept : nodes(std::exchange(other.nodes, {})), drives(other.drives) {}
    Children& operator=(Children&& other) noexcept
    {
        std::swap(nodes, other.nodes);
        drives = other.drives;
        return *this;
    }
    ~Children() { qDeleteAll(nodes); }

    QList<QTreeWidgetItem*> nodes;
    bool drives = false; // volumes, shown as drives; otherwise folders
};

TShellTreeView::TShellTreeView(QWidget* parent)
    : QTreeWidget(parent), icons_(std::make_unique<QFileIconProvider>())
{
    setHeaderHidden(true);
    setColumnCount(1);
    // Names are never cut: the one column is as wide as its widest row, and the tree scrolls
    // sideways when that is wider than the tree.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setRootIsDecorated(false);
    setIndentation(kIndent);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::DefaultContextMenu);

    keepColours();

    connect(this, &QTreeWidget::itemExpanded, this, &TShellTreeView::onExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &TShellTreeView::onCollapsed);
    connect(this, &QTreeWidget::currentItemChanged, this, &TShellTreeView::onCurrentChanged);
}

TShellTreeView::~TShellTreeView()
{
    dropAllPending();
}

QString TShellTreeView::ReadingText()
{
    return QStringLiteral("Чтение папки…");
}

void TShellTreeView::setReadingHook(std::function<void(const QByteArray&)> hook)
{
    readingHook_ = std::move(hook);
}

QString TShellTreeView::DesktopPath()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return QDir::cleanPath(desktop);
    return QDir::homePath();
}

void TShellTreeView::Populate()
{
    dropAllPending();
    clear();
    QTreeWidgetItem* desktop =
        addNode(nullptr, Desktop, QStringLiteral("Рабочий стол"), NameBytes(DesktopPath()),
                themeIcon("user-desktop", QStyle::SP_DesktopIcon, this), true);
    readChildren(desktop);
    desktop->setExpanded(true);
    setCurrentItem(desktop);
}

QTreeWidgetItem* TShellTreeView::addNode(QTreeWidgetItem* parent, NodeKind kind, const QString& name,
                                         const QByteArray& path, const QIcon& icon, bool mayHaveChildren)
{
    auto* item = new QTreeWidgetItem(kind);
    item->setText(0, name);
    item->setData(0, kPathRole, path);
    item->setIcon(0, icon);
    item->setChildIndicatorPolicy(mayHaveChildren ? QTreeWidgetItem::ShowIndicator
                                                  : QTreeWidgetItem::DontShowIndicator);
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    return item;
}

QString TShellTreeView::Path() const
{
    return Path(currentItem());
}

QString TShellTreeView::Path(const QTreeWidgetItem* item)
{
    if (!item)
        return {};
    const QByteArray path = PathBytes(item);
    return path.isEmpty() ? item->text(0) : NameText(path);
}

QByteArray TShellTreeView::PathBytes() const
{
    return PathBytes(currentItem());
}

QByteArray TShellTreeView::PathBytes(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kPathRole).toByteArray() : QByteArray();
}

void TShellTreeView::readChildren(QTreeWidgetItem* item)
{
    if (item->data(0, kReadRole).toBool())
        return;
    item->setData(0, kReadRole, true);

    const NodeKind kind = NodeKind(item->type());
    // The Desktop's own nodes come first, once: a reading of its folder dropped meanwhile leaves
    // them there.
    if (kind == Desktop && item->childCount() == 0) {
        addNode(item, Folder, QStringLiteral("Домашняя папка"), NameBytes(QDir::homePath()),
                themeIcon("user-home", QStyle::SP_DirHomeIcon, this), true);
        addNode(item, Computer, QStringLiteral("Компьютер"), QByteArray(),
                themeIcon("computer", QStyle::SP_ComputerIcon, this), true);
        addNode(item, Trash, QStringLiteral("Корзина"), QByteArray(),
                themeIcon("user-trash", QStyle::SP_TrashIcon, this), false);
    } else if (kind != Desktop && kind != Computer && kind != Folder) {
        if (item->childCount() == 0)
            item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
        return;
    }

    const QByteArray folder = PathBytes(item);
    auto job = ChildrenJob::start([kind, folder, hook = readingHook_](std::stop_token) {
        if (hook)
            hook(folder);
        Children children;
        if (kind == Computer) {
            children.drives = true;
            // The mount table read once for the volumes and the network folders.
            const QList<MountedVolume> volumes = MountedVolume::Read();
            for (const TreeListing::Entry& volume : TreeListing::Volumes(volumes, MountedVolume::Labels()))
                children.nodes.append(makeNode(Folder, volume.text, volume.path));
            // Network folders by their share and server, as a file manager names them; a hung server
            // holds only the reading of its own folder.
            for (const NetworkPlace& place : NetworkPlace::Read(volumes)) {
                children.nodes.append(makeNode(
                    Folder,
                    place.share.isEmpty() ? place.server
                                          : QStringLiteral("%1 на %2").arg(place.share, place.server),
                    place.path));
            }
            return children;
        }
        const QList<TreeListing::Entry> found = TreeListing::Subfolders(folder);
        children.nodes.reserve(found.size());
        for (const TreeListing::Entry& subfolder : found) {
            children.nodes.append(makeNode(Folder, subfolder.text, subfolder.path));
            children.nodes.back()->setData(0, kPlainFolderRole, true);
        }
        return children;
    });
    if (job->waitBriefly(kShortWait, kLongestWait)) {
        addChildren(item, job->take());
        return;
    }
    auto* row = new QTreeWidgetItem(Reading);
    row->setText(0, ReadingText());
    row->setFlags(Qt::NoItemFlags);
    item->addChild(row);
    pending_[item] = Pending{job, row};
    // A node's reading dropped (collapsed, or the tree gone) is cancelled: this call never comes.
    job->whenFinished(this, [this, item](Children children) { onChildrenRead(item, std::move(children)); });
}

void TShellTreeView::addChildren(QTreeWidgetItem* item, Children children)
{
    const QIcon icon = children.drives ? themeIcon("drive-harddisk", QStyle::SP_DriveHDIcon, this)
                                       : icons_->icon(QFileIconProvider::Folder);
    for (QTreeWidgetItem* node : std::as_const(children.nodes))
        node->setIcon(0, icon);
    // In one go: a folder of many subfolders is laid out once, not once for each.
    item->addChildren(std::exchange(children.nodes, {}));
    if (item->childCount() == 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

void TShellTreeView::onChildrenRead(QTreeWidgetItem* item, Children children)
{
    // Every way a node or its reading goes cancels the reading first; the look only guards that.
    const auto found = pending_.find(item);
    if (found == pending_.end())
        return;
    delete found->second.readingRow;
    pending_.erase(found);
    addChildren(item, std::move(children));
}

// The children on their way are not wanted any more; the node reads them again when it is next
// expanded.
void TShellTreeView::dropPending(QTreeWidgetItem* item)
{
    const auto found = pending_.find(item);
    if (found == pending_.end())
        return;
    found->second.job->cancel();
    delete found->second.readingRow;
    pending_.erase(found);
    item->setData(0, kReadRole, false);
}

void TShellTreeView::dropAllPending()
{
    for (auto& [item, pending] : pending_)
        pending.job->cancel();
    pending_.clear();
}

void TShellTreeView::onExpanded(QTreeWidgetItem* item)
{
    readChildren(item);
}

void TShellTreeView::onCollapsed(QTreeWidgetItem* item)
{
    dropPending(item);
    // A hidden selection moves up to the collapsed node, as the shell's tree does.
    for (QTreeWidgetItem* p = currentItem() ? currentItem()->parent() : nullptr; p; p = p->parent()) {
        if (p == item) {
            setCurrentItem(item);
            return;
        }
    }
}

void TShellTreeView::onCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (previous && previous->data(0, kPlainFolderRole).toBool())
        previous->setIcon(0, icons_->icon(QFileIconProvider::Folder));
    if (current && current->data(0, kPlainFolderRole).toBool())
        current->setIcon(0, themeIcon("folder-open", QStyle::SP_DirOpenIcon, this));
    emit Change();
}

void TShellTreeView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QTreeWidget::scrollTo(index, hint);
    if (!index.isValid())
        return;
    // Qt's tree scrolls sideways to a whole column at most; the row's own part of it is what the
    // user looks for.
    QScrollBar* sideways = horizontalScrollBar();
    const int left = visualRect(index).left() + sideways->value();
    const int right = left + sizeHintForIndex(index).width();
    const int room = viewport()->width();
    if (left < sideways->value() || right - left > room)
        sideways->setValue(left);
    else if (right > sideways->value() + room)
        sideways->setValue(right - room);
}

void TShellTreeView::mousePressEvent(QMouseEvent* event)
{
    // A right click neither selects nor raises a change.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void TShellTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
}

void TShellTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    // The program makes no use of a context menu on folders.
    event->accept();
}

void TShellTreeView::keepColours()
{
    keepingColours_ = true;
    QPalette p = palette();
    const QColor ground = p.color(QPalette::Base);
    // The names, and the expand arrows, which the style draws in the window-text and button-text
    // colours of a theme whose ground is dark: readable on the tree's own ground.
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        KeepReadable(p, role, ground);
    // The selection's highlight shows only while the tree has the focus.
    p.setColor(QPalette::Inactive, QPalette::Highlight, ground);
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Inactive, QPalette::Text));
    setPalette(p);
    keepingColours_ = false;
}

void TShellTreeView::changeEvent(QEvent* event)
{
    QTreeWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !keepingColours_)
        keepColours();
}

void TShellTreeView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        event->accept();
        readAgain(currentItem());
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TShellTreeView::readAgain(QTreeWidgetItem* item)
{
    if (!item || item->type() == Reading)
        return;
    // The nodes read from the disk go (the Desktop's own three stay); the selection is the node
    // itself, so it stays.
    dropPending(item);
    const bool expanded = item->isExpanded();
    for (int i = item->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* child = item->child(i);
        if (item->type() == Desktop && !child->data(0, kPlainFolderRole).toBool())
            continue;
        // Readings on their way below it go with it.
        QList<QTreeWidgetItem*> below;
        for (const auto& [node, pending] : pending_) {
            for (const QTreeWidgetItem* up = node; up; up = up->parent()) {
                if (up == child) {
                    below.append(node);
                    break;
                }
            }
        }
        for (QTreeWidgetItem* node : std::as_const(below))
            dropPending(node);
        delete item->takeChild(i);
    }
    item->setData(0, kReadRole, false);
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    readChildren(item);
    item->setExpanded(expanded || item == topLevelItem(0));
}

#include "moc_TShellTreeView.cpp"
