/*
 * Sends requests to Google through cpp-httplib. split cuts a URL into the origin to connect to and
 * the path to request, client_for applies time limits, and answer turns a transport failure into
 * kGoogleUnreachable. Any HTTP status, error or not, comes back as a WebAnswer for the caller to
 * judge.
 */
#include "google/web_client.hpp"

#include <httplib.h>

namespace veltra::server::google {
namespace {

struct Target {
  std::string origin;  // scheme://host[:port]
  std::string path;
};

Target split(const std::string& url) {
  auto scheme_end = url.find("://");
  auto path_start = url.find('/', scheme_end == std::string::npos ? 0 : scheme_end + 3);
  if (path_start == std::string::npos) return {url, "/"};
  return {url.substr(0, path_start), url.substr(path_start)};
}

std::string host_of(const std::string& origin) {
  std::string rest = origin.substr(origin.find("://") + 3);
  // A bracketed IPv6 host keeps its brackets, so "[::1]:8080" gives "[::1]"; otherwise the port is
  // cut off, so "localhost:49152" gives "localhost".
  if (!rest.empty() && rest.front() == '[') return rest.substr(0, rest.find(']') + 1);
  return rest.substr(0, rest.find(':'));
}

httplib::Client client_for(const std::string& origin) {
  httplib::Client client(origin);
  client.set_connection_timeout(10);
  client.set_read_timeout(15);
  client.set_write_timeout(10);
  return client;
}

Outcome<WebAnswer> answer(const httplib::Result& result, const std::string& url) {
  if (!result) {
    return problem(kGoogleUnreachable, "Could not reach Google at " + url + ": " +
                                           httplib::to_string(result.error()) + ".");
  }
  return WebAnswer{result->status, result->body};
}

}  // namespace

Status check_endpoint_url(const std::string& url) {
  Target target = split(url);
  if (url.rfind("https://", 0) == 0 && target.origin.size() > 8) return ok();
  if (url.rfind("http://", 0) == 0) {
    std::string host = host_of(target.origin);
    if (host == "127.0.0.1" || host == "localhost" || host == "[::1]") return ok();
  }
  return fail(url + " must be an https URL (plain http is allowed only to a loopback host).");
}

Outcome<WebAnswer> post_form(const std::string& url,
                             const std::vector<std::pair<std::string, std::string>>& fields) {
  Target target = split(url);
  httplib::Params params;
  for (const auto& [name, value] : fields) params.emplace(name, value);
  auto client = client_for(target.origin);
  return answer(client.Post(target.path, httplib::Headers{{"Accept", "application/json"}}, params),
                url);
}

Outcome<WebAnswer> get(const std::string& url) {
  Target target = split(url);
  auto client = client_for(target.origin);
  return answer(client.Get(target.path, httplib::Headers{{"Accept", "application/json"}}), url);
}

}  // namespace veltra::server::google
