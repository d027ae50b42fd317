#include "test_server.hpp"

#include <random>

#include "auth/secure_random.hpp"

namespace veltra::server::testing {

TempDir::TempDir() {
  path_ = std::filesystem::temp_directory_path() / ("veltra-server-test-" + new_id());
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

RunningServer::RunningServer(Options options) {
  auto created = Server::create(std::move(options));
  if (!created) throw std::runtime_error(created.error());
  server_ = std::move(*created);
  auto port = server_->bind();
  if (!port) throw std::runtime_error(port.error());
  port_ = *port;
  thread_ = std::thread([this] { server_->run(); });
  server_->wait_until_running();
}

RunningServer::~RunningServer() {
  server_->stop();
  thread_.join();
}

ApiClient::ApiClient(int port) : http_("127.0.0.1", port) {
  http_.set_read_timeout(30, 0);
  http_.set_keep_alive(true);
}

Answer ApiClient::send(const std::string& method, const std::string& path,
                       const std::optional<std::string>& body, const httplib::Headers& extra) {
  httplib::Request request;
  request.method = method;
  request.path = path;
  request.headers = {{"Content-Type", "application/json"}};
  if (!access_token.empty()) request.headers.emplace("Authorization", "Bearer " + access_token);
  if (method != "GET") request.headers.emplace("x-idempotency-key", new_id());
  for (const auto& [name, value] : extra) {
    request.headers.erase(name);
    request.headers.emplace(name, value);
  }
  if (body) request.body = *body;

  auto result = http_.send(request);
  Answer answer;
  if (!result) {
    ADD_FAILURE() << method << " " << path << " failed: " << httplib::to_string(result.error());
    return answer;
  }
  answer.status = result->status;
  answer.text = result->body;
  answer.headers = result->headers;
  answer.body = json::parse(result->body, nullptr, false);
  if (answer.body.is_discarded()) answer.body = nullptr;
  return answer;
}

json ApiClient::sign_up(const std::string& name, const std::string& email,
                        const std::string& password) {
  auto answer =
      post("/api/auth/signup", {{"name", name}, {"email", email}, {"password", password}});
  EXPECT_EQ(answer.status, 201) << answer.text;
  if (answer.status != 201) return nullptr;
  access_token = answer.data()["accessToken"];
  refresh_token = answer.data()["refreshToken"];
  return answer.data();
}

json find_by_id(const json& list, const std::string& id) {
  for (const auto& item : list) {
    if (item.value("id", "") == id) return item;
  }
  return nullptr;
}

}  // namespace veltra::server::testing
