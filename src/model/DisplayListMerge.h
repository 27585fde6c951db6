#pragma once

#include <optional>

#include <QByteArray>

namespace lumbra {

/// Joins the saved display list that another running instance wrote with this instance's own
/// changes to it, so that two instances sharing one settings file each keep what the other saved.
///
/// This instance's changes are what tells \a base (its list as it last saved or read it) from
/// \a mine (its list now), display by display, keyed by id: a display it removed leaves the joined
/// list, one it added or edited is put there as it is in \a mine, every other element of
/// \a theirs stays as it was, unreadable ones too. A display that another instance removed and
/// this one did not touch stays removed.
class DisplayListMerge final {
public:
    /// \a theirs with the changes from \a base to \a mine; nothing when \a theirs or \a mine is not
    /// a readable list, so that the caller decides what replaces what.
    static std::optional<QByteArray> merge(const std::optional<QByteArray>& base, const QByteArray& mine,
                                           const QByteArray& theirs);
};

} // namespace lumbra
