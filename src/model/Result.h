#pragma once

#include <optional>
#include <utility>
#include <variant>

#include <QString>

namespace lumbra {

/// What a step that can fail gives back: its value, or why it did not work. The reason is words
/// for the user by default; a caller that branches on the kind of failure gets a typed one.
template <typename Value, typename Reason = QString> class Result final {
public:
    static Result done(Value value) { return Result(std::in_place_index<0>, std::move(value)); }
    static Result failed(Reason reason) { return Result(std::in_place_index<1>, std::move(reason)); }

    explicit operator bool() const { return m_outcome.index() == 0; }
    /// Only when it worked.
    const Value& value() const { return std::get<0>(m_outcome); }
    Value& value() { return std::get<0>(m_outcome); }
    /// Only when it did not.
    const Reason& reason() const { return std::get<1>(m_outcome); }

private:
    template <std::size_t Index, typename... Args>
    explicit Result(std::in_place_index_t<Index> index, Args&&... args)
        : m_outcome(index, std::forward<Args>(args)...)
    {}

    std::variant<Value, Reason> m_outcome;
};

/// The value of a step that has nothing to give back but whether it worked.
struct Done final {};

} // namespace lumbra
