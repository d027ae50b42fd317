/*
 * Runs named native operations for pages on pool threads and posts their replies back through the
 * main-thread poster. dispatch parses the JSON message and checks that the operation exists. It
 * also checks that the calling window's grant matches the page origin and lists the operation. It
 * then queues a task either on the fixed workers or on a detached thread. The task turns the
 * result or any exception into a BridgeReply and hands it to deliver. deliver checks the shared
 * Lifetime before posting and again when the posted function runs, so a reply arriving after the
 * bridge is gone is dropped.
 */
#include "bridge.hpp"

#include <exception>
#include <utility>

namespace veltra::shell {

TaskPool::TaskPool(std::size_t workers) {
  // Workers start at once and capture `this`, which is why the pool cannot be copied.
  for (std::size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Queued tasks are discarded rather than run, but join still waits for any task a worker is
    // already running.
    queue_.clear();
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void TaskPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  // Notifying after the lock is released lets the woken worker take the mutex immediately.
  wake_.notify_one();
}

void TaskPool::spawn_blocking(std::function<void()> task) { std::thread(std::move(task)).detach(); }

void TaskPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      // The predicate guards against spurious wakeups, and stopping_ is tested first so a worker
      // exits even if tasks remain.
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // The task runs outside the lock so the other workers can take tasks meanwhile.
    task();
  }
}

Bridge::Bridge(TaskPool& pool, MainThreadPoster post_to_main)
    : pool_(pool), lifetime_(std::make_shared<Lifetime>()) {
  lifetime_->post_to_main = std::move(post_to_main);
}

Bridge::~Bridge() {
  std::lock_guard lock(lifetime_->mutex);
  // Clearing alive under the mutex means that once the destructor returns, no deliver call can
  // still be between its check and its post.
  lifetime_->alive = false;
}

void Bridge::add_operation(std::string name, Operation operation, Runs runs) {
  // Registering a name again replaces its operation and its thread choice.
  operations_.insert_or_assign(std::move(name), Registered{std::move(operation), runs});
}

void Bridge::grant(std::string window, std::string origin, std::vector<std::string> operations) {
  // There is one grant per window, and a later grant replaces both the origin and the whole
  // operation list.
  grants_.insert_or_assign(std::move(window),
                           Grant{std::move(origin), {operations.begin(), operations.end()}});
}

void Bridge::dispatch(const BridgeCall& call, Done done) {
  const auto refuse = [&done](std::string text) { done(BridgeReply{false, std::move(text)}); };

  // With exceptions disabled, unreadable text yields a discarded value that is not an object, so
  // it is refused instead of throwing.
  const auto message = nlohmann::json::parse(call.message, nullptr, /*allow_exceptions=*/false);
  if (!message.is_object() || !message.contains("operation") || !message["operation"].is_string()) {
    return refuse("The command bridge received a call it cannot read.");
  }
  const std::string name = message["operation"].get<std::string>();
  nlohmann::json args = message.value("args", nlohmann::json::object());
  // A missing or null "args" becomes {}, while an array or scalar is refused.
  if (args.is_null()) args = nlohmann::json::object();
  if (!args.is_object()) return refuse("The arguments of “" + name + "” must be a record.");

  const auto operation = operations_.find(name);
  if (operation == operations_.end()) return refuse("There is no operation named “" + name + "”.");
  const auto grant = grants_.find(call.window);
  // The window label, the exact origin and the operation name must all match the grant.
  if (grant == grants_.end() || grant->second.origin != call.page_origin ||
      !grant->second.operations.contains(name)) {
    return refuse("The operation “" + name + "” is not allowed here.");
  }

  // Copying the operation means a later add_operation does not affect a call already running. The
  // shared Lifetime outlives the bridge for as long as this task exists.
  auto task = [lifetime = lifetime_, run = operation->second.operation, args = std::move(args),
               done = std::move(done)]() mutable {
    BridgeReply reply;
    try {
      OperationResult result = run(args);
      // dump(-1) gives compact text, and the replace handler substitutes invalid UTF-8 instead of
      // throwing.
      reply = result.ok()
                  ? BridgeReply{true, result.value().dump(-1, ' ', false,
                                                          nlohmann::json::error_handler_t::replace)}
                  : BridgeReply{false, result.error()};
    } catch (const std::exception& error) {
      reply = BridgeReply{false, std::string("The operation failed: ") + error.what()};
    } catch (...) {
      // Escaping a worker thread would end the whole program instead of this one call.
      reply = BridgeReply{false, "The operation failed with an unknown error."};
    }
    deliver(lifetime, std::move(done), std::move(reply));
  };
  // Calls that may wait without limit get their own thread, so they cannot occupy the few shared
  // workers.
  if (operation->second.runs == Runs::on_blocking_thread) {
    pool_.spawn_blocking(std::move(task));
  } else {
    pool_.submit(std::move(task));
  }
}

void Bridge::deliver(const std::shared_ptr<Lifetime>& lifetime, Done done, BridgeReply reply) {
  // The lock is held while posting, so the destructor cannot slip in between the check and the
  // post.
  std::lock_guard lock(lifetime->mutex);
  if (!lifetime->alive) return;
  lifetime->post_to_main([lifetime, done = std::move(done), reply = std::move(reply)] {
    {
      // The bridge may be destroyed after posting but before the main thread runs this, so alive
      // is checked again. done is called after the lock is released.
      std::lock_guard lock(lifetime->mutex);
      if (!lifetime->alive) return;
    }
    done(reply);
  });
}

}  // namespace veltra::shell
