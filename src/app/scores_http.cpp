#include "app/scores_http.h"

#include <httplib.h>

#include <chrono>
#include <ctime>

HttpAnswer SendHttp(const std::string& hostPort, const std::string& method, const std::string& path,
                    const std::string& key, const std::string& body, const std::string& type, int timeoutMs,
                    size_t largest) {
  HttpAnswer answer;
  httplib::Client client(hostPort);
  if (!client.is_valid()) {
    answer.usable = false;
    answer.why = "the scores server's address cannot be used";
    return answer;
  }
  const time_t seconds = timeoutMs / 1000;
  const time_t micros = (timeoutMs % 1000) * 1000;
  client.set_connection_timeout(seconds, micros);
  client.set_read_timeout(seconds, micros);
  client.set_write_timeout(seconds, micros);
  client.set_keep_alive(false);

  httplib::Request request;
  request.method = method;
  request.path = path;
  if (!key.empty()) request.headers.emplace("Authorization", "Bearer " + key);
  if (method == "POST" || method == "PUT") {
    request.body = body;
    request.headers.emplace("Content-Type", type);
  }
  bool tooLarge = false;
  bool tooSlow = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  request.content_receiver = [&](const char* data, size_t length, uint64_t, uint64_t) {
    if (answer.body.size() + length > largest) {
      tooLarge = true;
      return false;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      tooSlow = true;
      return false;
    }
    answer.body.append(data, length);
    return true;
  };
  httplib::Response response;
  httplib::Error error = httplib::Error::Success;
  const bool sent = client.send(request, response, error);
  if (tooLarge || tooSlow) {
    answer.why = tooLarge ? "the scores server's answer is too large" : "the scores server's answer is too slow";
    return answer;
  }
  if (!sent) {
    answer.why = "no answer from the scores server (" + httplib::to_string(error) + ")";
    return answer;
  }
  answer.answered = true;
  answer.status = response.status;
  return answer;
}
