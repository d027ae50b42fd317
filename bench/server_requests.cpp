// Prints how long veltra-server takes for the requests the interface makes most: the four
// workspace lists on a well-filled account, a create, a toggle and a search.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "app/server.hpp"

using nlohmann::json;
using veltra::server::Options;
using veltra::server::Server;

namespace {

// Holds one client connection and the headers sent with every request. The Authorization header is
// added to these headers once sign-up returns a token.
struct Session {
  httplib::Client http;
  httplib::Headers headers;
  int key = 0;

  httplib::Result send(const char* method, const std::string& path, const std::string& body) {
    httplib::Request request;
    request.method = method;
    request.path = path;
    request.body = body;
    request.headers = headers;
    // The counter runs across the whole benchmark (bench-1, bench-2 and so on), so no two requests
    // share a key, not even repeats of the same POST.
    request.headers.emplace("x-idempotency-key", "bench-" + std::to_string(++key));
    return http.send(request);
  }
};

// Runs the request rounds times and prints the median and 95th percentile of the wall-clock times
// in milliseconds.
void measure(const char* label, int rounds, const std::function<void()>& request) {
  std::vector<double> ms;
  for (int i = 0; i < rounds; ++i) {
    auto start = std::chrono::steady_clock::now();
    request();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::sort(ms.begin(), ms.end());
  // The indices come from the sorted times: with 50 rounds the median is ms[25] and p95 is ms[47];
  // with 200 rounds they are ms[100] and ms[190].
  std::printf("%-36s median %7.2f ms   p95 %7.2f ms   (%d requests)\n", label, ms[ms.size() / 2],
              ms[ms.size() * 95 / 100], rounds);
}

}  // namespace

int main() {
  // The directory is wiped first so that every run starts from an empty database.
  auto dir = std::filesystem::temp_directory_path() / "veltra-server-bench";
  std::filesystem::remove_all(dir);
  Options options;
  // Port 0 lets bind pick a free port, which the client below then connects to.
  options.port = 0;
  options.db_path = (dir / "bench.db").string();
  auto server = Server::create(options);
  if (!server) return std::fprintf(stderr, "%s\n", server.error().c_str()), 1;
  auto port = (*server)->bind();
  if (!port) return std::fprintf(stderr, "%s\n", port.error().c_str()), 1;
  // run blocks, so it serves on its own thread while the requests below are sent from this one.
  // Waiting until it is running keeps the first request from reaching a listener that is not up
  // yet.
  std::thread serving([&] { (*server)->run(); });
  (*server)->wait_until_running();

  Session s{httplib::Client("127.0.0.1", *port), {{"Content-Type", "application/json"}}};
  auto signup = s.send("POST", "/api/auth/signup",
                       R"({"name":"Bench","email":"bench@example.com","password":"benchmark"})");
  std::string token = json::parse(signup->body)["data"]["accessToken"];
  s.headers.emplace("Authorization", "Bearer " + token);

  constexpr int kTasks = 2000, kGoals = 200, kHabits = 30, kTags = 20;
  std::vector<std::string> tags;
  for (int i = 0; i < kTags; ++i) {
    auto tag = s.send("POST", "/api/tags",
                      json{{"name", "tag " + std::to_string(i)}, {"color", "#336699"}}.dump());
    tags.push_back(json::parse(tag->body)["data"]["id"]);
  }
  std::string first_task;
  for (int i = 0; i < kTasks; ++i) {
    // Each task gets two tags seven apart; for example, task 3 gets tags 3 and 10, and task 15
    // gets tags 15 and 2. This way every tag is used by 200 tasks.
    auto task = s.send("POST", "/api/tasks",
                       json{{"title", "Task number " + std::to_string(i)},
                            {"description", "Some words to search through"},
                            {"deadline", "2030-01-01"},
                            {"priority", "medium"},
                            {"tagIds", json::array({tags[i % kTags], tags[(i + 7) % kTags]})}}
                           .dump());
    if (i == 0) first_task = json::parse(task->body)["data"]["id"];
  }
  for (int i = 0; i < kGoals; ++i) {
    json steps = json::array();
    for (int k = 0; k < 6; ++k) steps.push_back({{"description", "step " + std::to_string(k)}});
    s.send("POST", "/api/goals",
           json{{"title", "Goal " + std::to_string(i)}, {"steps", steps}}.dump());
  }
  for (int i = 0; i < kHabits; ++i) {
    json check_ins = json::array();
    for (int d = 1; d <= 28; ++d) {
      char period[16];
      std::snprintf(period, sizeof period, "2030-02-%02d", d);
      check_ins.push_back({{"period", period}, {"count", 1}});
    }
    s.send("POST", "/api/habits",
           json{{"name", "Habit " + std::to_string(i)},
                {"frequency", "day"},
                {"times", 1},
                {"checkIns", check_ins}}
               .dump());
  }
  std::printf("workspace: %d tasks, %d goals x 6 steps, %d habits x 28 check-ins, %d tags\n",
              kTasks, kGoals, kHabits, kTags);

  measure("GET /api/tasks", 50, [&] { s.send("GET", "/api/tasks", ""); });
  measure("GET /api/goals", 50, [&] { s.send("GET", "/api/goals", ""); });
  measure("GET /api/habits", 50, [&] { s.send("GET", "/api/habits", ""); });
  measure("GET /api/tags", 200, [&] { s.send("GET", "/api/tags", ""); });
  // Each round creates one more task, so the account holds 200 more tasks by the end of this
  // measurement.
  measure("POST /api/tasks", 200,
          [&] { s.send("POST", "/api/tasks", R"({"title":"Measured","priority":"low"})"); });
  measure("PATCH /api/tasks/{id}/complete", 200,
          [&] { s.send("PATCH", "/api/tasks/" + first_task + "/complete", "{}"); });
  // %20 encodes a space, so the query sent is "number 19".
  measure("GET /api/search?q=number%2019", 50,
          [&] { s.send("GET", "/api/search?q=number%2019", ""); });

  (*server)->stop();
  // The thread is joined before the server is destroyed, and the server is destroyed before the
  // directory is removed, so nothing still uses the database file when it goes.
  serving.join();
  server->reset();
  std::filesystem::remove_all(dir);
  return 0;
}
