// The command bridge: native operations called by name from the interface, granted per window,
// run off the main thread, their results handed back on the main thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "veltra/result.hpp"

namespace veltra::shell {

/** A few worker threads for short calls, and a thread of its own for each call that blocks. */
class TaskPool {
 public:
  explicit TaskPool(std::size_t workers);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void submit(std::function<void()> task);

  /**
   * Runs `task` on a thread reserved for it. The thread is not joined: a call that waits
   * without limit simply ends with the process.
   */
  void spawn_blocking(std::function<void()> task);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

/** Runs a function on the main thread; callable from any thread. */
using MainThreadPoster = std::function<void(std::function<void()>)>;

/** An operation's result as JSON, or its failure text. */
using OperationResult = Result<nlohmann::ordered_json>;
using Operation = std::function<OperationResult(const nlohmann::json& args)>;

enum class Runs { on_worker, on_blocking_thread };

/** A call as the page sent it: `{"operation": name, "args": {…}}`. */
struct BridgeCall {
  std::string window;
  /** Origin of the page that made the call. */
  std::string page_origin;
  std::string message;
};

/** What goes back to the page: the result as JSON text, or the failure text. */
struct BridgeReply {
  bool ok = false;
  std::string body;
};

class Bridge {
 public:
  using Done = std::function<void(const BridgeReply&)>;

  Bridge(TaskPool& pool, MainThreadPoster post_to_main);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  void add_operation(std::string name, Operation operation, Runs runs);

  /** Lets pages of `origin` in `window` call `operations`. */
  void grant(std::string window, std::string origin, std::vector<std::string> operations);

  /**
   * Checks the call and runs its operation off the main thread. `done` is called exactly once,
   * on the main thread (at once when the call is refused), unless the bridge is gone by then.
   */
  void dispatch(const BridgeCall& call, Done done);

 private:
  struct Registered {
    Operation operation;
    Runs runs;
  };
  struct Grant {
    std::string origin;
    std::set<std::string, std::less<>> operations;
  };
  // Shared with running calls so that a call finishing after the bridge is gone drops its reply.
  struct Lifetime {
    std::mutex mutex;
    bool alive = true;
    MainThreadPoster post_to_main;
  };

  static void deliver(const std::shared_ptr<Lifetime>& lifetime, Done done, BridgeReply reply);

  TaskPool& pool_;
  std::shared_ptr<Lifetime> lifetime_;
  std::map<std::string, Registered, std::less<>> operations_;
  std::map<std::string, Grant, std::less<>> grants_;
};

}  // namespace veltra::shell
