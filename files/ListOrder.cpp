#include "ListOrder.h"

#include "DateTaken.h"
#include "NumberOrderKey.h"

#include <array>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A name a pattern found in another folder is not in this one: it keeps the key 0, oldest and
// smallest. A link counts as the file it leads to.
template <typename Field> void StatKeys(const NumberKeys& in, qsizetype i, Field field)
{
    struct stat st;
    if (::fstatat(in.folderFd, in.names[i].bytes().constData(), &st, 0) == 0)
        in.keys[size_t(i)] = field(st);
}

qint64 ModifiedOf(const struct stat& st)
{
    return qint64(st.st_mtim.tv_sec);
}

void ModifiedKeys(const NumberKeys& in)
{
    for (qsizetype i = 0; i < in.names.size(); ++i)
        StatKeys(in, i, ModifiedOf);
}

void SizeKeys(const NumberKeys& in)
{
    for (qsizetype i = 0; i < in.names.size(); ++i)
        StatKeys(in, i, [](const struct stat& st) { return qint64(st.st_size); });
}

void TakenKeys(const NumberKeys& in)
{
    const QList<FileName>& names = in.names;
    const std::vector<std::optional<qint64>> taken = DatesTaken(
        in.folder, names.size(), [&names](qsizetype i) -> const QByteArray& { return names[i].bytes(); });
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (taken[size_t(i)]) {
            in.keys[size_t(i)] = *taken[size_t(i)];
            continue;
        }
        StatKeys(in, i, ModifiedOf);
        in.standIns.insert(names[i].bytes());
    }
}

constexpr std::array kOrders{
    ListOrderRow{ListOrder::Name, OrderKeyKind::Text, nullptr, nullptr},
    ListOrderRow{ListOrder::Numbers, OrderKeyKind::Text, NumberOrderKey, nullptr},
    ListOrderRow{ListOrder::Modified, OrderKeyKind::Number, nullptr, ModifiedKeys},
    ListOrderRow{ListOrder::Taken, OrderKeyKind::Number, nullptr, TakenKeys},
    ListOrderRow{ListOrder::Size, OrderKeyKind::Number, nullptr, SizeKeys},
};

// The rows stand in the enum's order, so that an order finds its row by its value.
constexpr bool InEnumOrder()
{
    for (size_t i = 0; i < kOrders.size(); ++i) {
        if (size_t(kOrders[i].order) != i)
            return false;
        if ((kOrders[i].kind == OrderKeyKind::Number) != (kOrders[i].numberKeys != nullptr))
            return false;
    }
    return true;
}
static_assert(InEnumOrder(), "one row per order, in the enum's order, a number order with its keys");

} // namespace

std::span<const ListOrderRow> ListOrders()
{
    return kOrders;
}

const ListOrderRow& ListOrderRowOf(ListOrder order)
{
    return kOrders[size_t(order)];
}
