/*
 * Guards for callbacks that can outlive what they reach: alert answers,
 * network answers, timers and transitions. An owner (a screen, a part of one
 * such as a bar that is rebuilt on its own, a service of the platform) holds
 * a Liveness; the callbacks it hands out are wrapped with its Guard and do
 * nothing once the owner is gone, or once it renewed its liveness to disown
 * the answers still on their way.
 *
 *   auto answer = guard()([this](const Event& e) { onComplete(e); return true; });
 *
 * A guard comes only from a Liveness: there is no guard without an owner,
 * which would silently drop whatever it wraps. Screens use
 * Scene::while_alive(fn), which is the same with the screen's guard.
 */
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace platform {

class Liveness;

// A copyable handle on an owner's liveness, handed out by the owner's Liveness.
class Guard {
  public:
    bool alive() const { return !m_token.expired(); }

    // A callable with fn's arguments that runs fn while the owner is alive
    // and otherwise does nothing (giving a default value when fn returns one).
    template <typename Fn> auto operator()(Fn fn) const {
        return [token = m_token, fn = std::move(fn)](auto&&... args) mutable {
            using Result = std::invoke_result_t<Fn&, decltype(args)...>;
            if (token.expired()) {
                if constexpr (std::is_void_v<Result>)
                    return;
                else
                    return Result{};
            }
            return fn(std::forward<decltype(args)>(args)...);
        };
    }

  private:
    friend class Liveness;
    explicit Guard(std::weak_ptr<const int> token) : m_token(std::move(token)) {}

    std::weak_ptr<const int> m_token;
};

// What an owner holds: its guards stay alive as long as it does.
class Liveness {
  public:
    Liveness() = default;
    // A copy is a new owner, not the same one.
    Liveness(const Liveness&) : Liveness() {}
    Liveness& operator=(const Liveness&) {
        renew();
        return *this;
    }

    Guard guard() const { return Guard(m_token); }
    // Ends every guard handed out so far; later guards are alive again.
    void renew() { m_token = std::make_shared<int>(0); }

  private:
    std::shared_ptr<const int> m_token = std::make_shared<int>(0);
};

} // namespace platform
