#pragma once
// Event<Args...>: a multicast callback list.
//
//   - Adding appends, even a handler that is already there: it then runs twice.
//   - Removing takes the last equal handler out, and only that one.
//   - Raising runs a snapshot of the list in order, so handlers may add or
//     remove handlers (those changes apply to the next raise).
//   - Raising an empty event does nothing; an empty callable is skipped.
//
// Handlers are bound member functions, compared by target and method; free
// functions, compared by address; or any callable, which gets a token back to
// remove it with. A handler bound to an engine Object is skipped once that
// object has been destroyed, so a destroyed listener never runs.

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Object;

namespace detail {
// Liveness of an engine Object, without needing its full definition here.
struct LiveToken {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
};
LiveToken MakeLiveToken(const Object* object);
bool IsLive(LiveToken token);
}  // namespace detail

template <class... Args>
class Event {
public:
    using Token = std::uint64_t;

    // Bound member function. Comparable: Remove(target, method) takes it out.
    template <class C, class M>
    requires std::is_member_function_pointer_v<M>
    void Add(C* target, M method) {
        Handler h;
        h.target = target;
        static_assert(sizeof(M) <= sizeof(h.method), "member function pointer too large");
        std::memcpy(h.method, &method, sizeof(M));
        h.call = [target, method](Args... args) { (target->*method)(args...); };
        if constexpr (std::is_base_of_v<Object, C>) {
            h.live = detail::MakeLiveToken(static_cast<const Object*>(target));
            h.checkLive = true;
        }
        Mutable().push_back(std::move(h));
    }

    template <class C, class M>
    requires std::is_member_function_pointer_v<M>
    bool Remove(C* target, M method) {
        char key[sizeof(Handler::method)] = {};
        std::memcpy(key, &method, sizeof(M));
        return RemoveLast([&](const Handler& h) {
            return h.target == target && h.token == 0 && std::memcmp(h.method, key, sizeof(key)) == 0;
        });
    }

    // Free function. Comparable by address.
    void Add(void (*fn)(Args...)) {
        Handler h;
        h.target = reinterpret_cast<void*>(fn);
        h.call = fn;
        Mutable().push_back(std::move(h));
    }
    bool Remove(void (*fn)(Args...)) {
        void* key = reinterpret_cast<void*>(fn);
        return RemoveLast([&](const Handler& h) { return h.target == key && h.token == 0; });
    }

    // Any callable; remove it with the returned token.
    template <class F>
    requires(std::is_invocable_v<F&, Args...> && !std::is_pointer_v<std::decay_t<F>>) Token Add(F&& fn) {
        Handler h;
        h.token = ++m_lastToken;
        h.call = std::forward<F>(fn);
        Mutable().push_back(std::move(h));
        return h.token;
    }
    bool Remove(Token token) {
        // Tokens start at 1; 0 (a token never handed out) must not match the
        // bound and free handlers, which carry token 0.
        if (token == 0) return false;
        return RemoveLast([&](const Handler& h) { return h.token == token; });
    }

    void Raise(Args... args) const {
        if (!m_handlers || m_handlers->empty()) return;
        // The snapshot: a handler that changes the list changes a copy.
        std::shared_ptr<const std::vector<Handler>> snapshot = m_handlers;
        for (const Handler& h : *snapshot) {
            if (!h.call) continue;  // an empty callable: an optional callback left unset
            if (h.checkLive && !detail::IsLive(h.live)) continue;
            h.call(args...);
        }
    }

    bool Empty() const { return !m_handlers || m_handlers->empty(); }
    std::size_t Count() const { return m_handlers ? m_handlers->size() : 0; }
    void Clear() { m_handlers.reset(); }

private:
    struct Handler {
        std::function<void(Args...)> call;
        void* target = nullptr;
        alignas(void*) char method[2 * sizeof(void*)] = {};
        Token token = 0;
        detail::LiveToken live;
        bool checkLive = false;
    };

    // Copy on write: a raise in progress keeps the list it started with.
    std::vector<Handler>& Mutable() {
        if (!m_handlers)
            m_handlers = std::make_shared<std::vector<Handler>>();
        else if (m_handlers.use_count() > 1)
            m_handlers = std::make_shared<std::vector<Handler>>(*m_handlers);
        return *m_handlers;
    }

    template <class Pred>
    bool RemoveLast(Pred pred) {
        if (!m_handlers) return false;
        for (std::size_t i = m_handlers->size(); i-- > 0;) {
            if (pred((*m_handlers)[i])) {
                auto& list = Mutable();
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        }
        return false;
    }

    std::shared_ptr<std::vector<Handler>> m_handlers;
    Token m_lastToken = 0;
};

}  // namespace engine
