#pragma once

#include <QtGlobal>

#include <future>
#include <system_error>
#include <type_traits>
#include <utility>

// Below this many names, a thread of its own costs more than the work it would take over.
inline constexpr qsizetype kNamesWorthAThread = 20000;

// `work` started on a thread of its own, beside the caller's; an empty future when no thread can be
// had, and the work is then the caller's to do, now or later.
template <typename Work> std::future<std::invoke_result_t<Work>> StartAside(Work work)
{
    try {
        return std::async(std::launch::async, std::move(work));
    } catch (const std::system_error&) {
        return {};
    }
}
