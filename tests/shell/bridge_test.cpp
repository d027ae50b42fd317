#include "bridge.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace veltra::shell {
namespace {

using namespace std::chrono_literals;

// Stands in for the event loop: tasks posted from any thread run when the test thread drains them.
class MainLoop {
 public:
  MainThreadPoster poster() {
    return [this](std::function<void()> task) {
      {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
      }
      posted_.notify_all();
    };
  }

  /** Runs posted tasks until `reply` holds a value; false when nothing arrives in time. */
  bool run_until(const std::optional<BridgeReply>& reply) {
    while (!reply) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        if (!posted_.wait_for(lock, 10s, [this] { return !tasks_.empty(); })) return false;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
    return true;
  }

  std::size_t pending() {
    std::lock_guard lock(mutex_);
    return tasks_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

constexpr const char* kWindow = "main";
constexpr const char* kOrigin = "veltra://localhost";

BridgeCall call(const std::string& message) { return BridgeCall{kWindow, kOrigin, message}; }

class BridgeTest : public ::testing::Test {
 protected:
  BridgeTest() : pool_(1), bridge_(pool_, loop_.poster()) {
    bridge_.add_operation(
        "echo",
        [](const nlohmann::json& args) -> OperationResult { return nlohmann::ordered_json(args); },
        Runs::on_worker);
    bridge_.add_operation(
        "hidden",
        [](const nlohmann::json&) -> OperationResult { return nlohmann::ordered_json(nullptr); },
        Runs::on_worker);
    bridge_.grant(kWindow, kOrigin, {"echo"});
  }

  // Dispatches and expects the answer at once, before any work is queued.
  BridgeReply refused(const BridgeCall& bridge_call) {
    std::optional<BridgeReply> reply;
    bridge_.dispatch(bridge_call, [&reply](const BridgeReply& r) { reply = r; });
    EXPECT_TRUE(reply.has_value());
    EXPECT_EQ(loop_.pending(), 0u);
    return reply.value_or(BridgeReply{true, "no reply"});
  }

  MainLoop loop_;
  TaskPool pool_;
  Bridge bridge_;
};

TEST_F(BridgeTest, RefusesAnOperationNameItDoesNotKnow) {
  const BridgeReply reply = refused(call(R"({"operation":"nope","args":{}})"));
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.body, "There is no operation named “nope”.");
}

TEST_F(BridgeTest, RefusesOperationsNotGrantedToTheWindowOrPage) {
  EXPECT_FALSE(refused(call(R"({"operation":"hidden"})")).ok);
  EXPECT_FALSE(refused({"settings", kOrigin, R"({"operation":"echo"})"}).ok);
  EXPECT_FALSE(refused({kWindow, "https://evil.example", R"({"operation":"echo"})"}).ok);
}

TEST_F(BridgeTest, RefusesCallsItCannotRead) {
  for (const char* message : {"not json", "[]", R"({"args":{}})", R"({"operation":7})",
                              R"({"operation":"echo","args":[1]})"}) {
    EXPECT_FALSE(refused(call(message)).ok) << message;
  }
}

TEST_F(BridgeTest, RunsTheOperationOffTheMainThreadAndAnswersOnIt) {
  std::thread::id ran_on;
  bridge_.add_operation(
      "where",
      [&ran_on](const nlohmann::json&) -> OperationResult {
        ran_on = std::this_thread::get_id();
        return nlohmann::ordered_json{{"code", "c-1"}, {"state", "s-1"}};
      },
      Runs::on_worker);
  bridge_.grant(kWindow, kOrigin, {"where"});

  std::optional<BridgeReply> reply;
  std::thread::id answered_on;
  bridge_.dispatch(call(R"({"operation":"where","args":{}})"), [&](const BridgeReply& r) {
    answered_on = std::this_thread::get_id();
    reply = r;
  });
  ASSERT_TRUE(loop_.run_until(reply));
  EXPECT_TRUE(reply->ok);
  EXPECT_EQ(reply->body, R"({"code":"c-1","state":"s-1"})");
  EXPECT_NE(ran_on, std::this_thread::get_id());
  EXPECT_EQ(answered_on, std::this_thread::get_id());
}

TEST_F(BridgeTest, TreatsMissingArgumentsAsAnEmptyRecordAndPassesFailureTextsOn) {
  std::optional<BridgeReply> echoed;
  bridge_.dispatch(call(R"({"operation":"echo"})"), [&](const BridgeReply& r) { echoed = r; });
  ASSERT_TRUE(loop_.run_until(echoed));
  EXPECT_EQ(echoed->body, "{}");

  bridge_.add_operation(
      "broken", [](const nlohmann::json&) -> OperationResult { return fail("It broke."); },
      Runs::on_worker);
  bridge_.grant(kWindow, kOrigin, {"broken"});
  std::optional<BridgeReply> failed;
  bridge_.dispatch(call(R"({"operation":"broken"})"), [&](const BridgeReply& r) { failed = r; });
  ASSERT_TRUE(loop_.run_until(failed));
  EXPECT_FALSE(failed->ok);
  EXPECT_EQ(failed->body, "It broke.");
}

TEST_F(BridgeTest, AnOperationThatEndsAbnormallyFailsWithATextInsteadOfEndingTheProgram) {
  bridge_.add_operation(
      "throws", [](const nlohmann::json&) -> OperationResult { throw 42; }, Runs::on_worker);
  bridge_.grant(kWindow, kOrigin, {"throws"});
  std::optional<BridgeReply> failed;
  bridge_.dispatch(call(R"({"operation":"throws"})"), [&](const BridgeReply& r) { failed = r; });
  ASSERT_TRUE(loop_.run_until(failed));
  EXPECT_FALSE(failed->ok);
  EXPECT_EQ(failed->body, "The operation failed with an unknown error.");
}

TEST_F(BridgeTest, ABlockingOperationWaitsOnAThreadOfItsOwn) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  bridge_.add_operation(
      "wait",
      [released](const nlohmann::json&) -> OperationResult {
        released.wait();
        return nlohmann::ordered_json("done waiting");
      },
      Runs::on_blocking_thread);
  bridge_.grant(kWindow, kOrigin, {"wait", "echo"});

  std::optional<BridgeReply> waited;
  bridge_.dispatch(call(R"({"operation":"wait"})"), [&](const BridgeReply& r) { waited = r; });
  // The pool's only worker is still free while the blocking call waits.
  std::optional<BridgeReply> echoed;
  bridge_.dispatch(call(R"({"operation":"echo","args":{"n":1}})"),
                   [&](const BridgeReply& r) { echoed = r; });
  ASSERT_TRUE(loop_.run_until(echoed));
  EXPECT_EQ(echoed->body, R"({"n":1})");
  EXPECT_FALSE(waited.has_value());

  release.set_value();
  ASSERT_TRUE(loop_.run_until(waited));
  EXPECT_EQ(waited->body, R"("done waiting")");
}

TEST(Bridge, DropsTheAnswerOfACallThatEndsAfterTheBridgeIsGone) {
  MainLoop loop;
  TaskPool pool(1);
  std::promise<void> release;
  // The running call holds the last copy of the operation, so its end releases `sentinel`.
  std::promise<void> call_ended;
  auto sentinel = std::shared_ptr<void>(nullptr, [&call_ended](void*) { call_ended.set_value(); });
  {
    Bridge bridge(pool, loop.poster());
    bridge.add_operation(
        "wait",
        [released = release.get_future().share(),
         sentinel](const nlohmann::json&) -> OperationResult {
          released.wait();
          return nlohmann::ordered_json(nullptr);
        },
        Runs::on_blocking_thread);
    bridge.grant(kWindow, kOrigin, {"wait"});
    bridge.dispatch(call(R"({"operation":"wait"})"), [](const BridgeReply&) { FAIL(); });
  }
  sentinel.reset();
  release.set_value();
  call_ended.get_future().wait();
  EXPECT_EQ(loop.pending(), 0u);
}

}  // namespace
}  // namespace veltra::shell
