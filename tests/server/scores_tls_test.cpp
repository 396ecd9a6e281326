// tavoni --submit and --scores over https://: a TLS server of the test,
// with certificates made by the openssl command, passes every request on
// to a real tavoni-scores. The program trusts what SSL_CERT_FILE names;
// a certificate it does not trust, or one made out to another host, is
// refused and said.
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "app/scores_client.h"
#include "scores_support.h"
#include "test_support.h"

namespace {

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT

// A self-signed certificate (its own authority) for subjectAltName, and its
// key: folder/name.pem and folder/name.key. False when openssl fails.
bool MakeCertificate(const std::string& folder, const std::string& name, const std::string& altName,
                     std::string* output) {
  return RunCommandWithErrors({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                               "-nodes", "-days", "2", "-subj", "/CN=" + name, "-addext", "subjectAltName=" + altName,
                               "-keyout", folder + "/" + name + ".key", "-out", folder + "/" + name + ".pem"},
                              ChildEnvironment(), folder, 30000, output) == 0;
}

// An https:// front on 127.0.0.1 for the server at backPort.
class TlsFront {
 public:
  TlsFront(const std::string& certificate, const std::string& key, int backPort)
      : server_(certificate.c_str(), key.c_str()) {
    auto pass = [backPort](const httplib::Request& request, httplib::Response& response) {
      httplib::Client back("127.0.0.1", backPort);
      httplib::Headers headers;
      for (const char* name : {"Authorization", "Content-Type"}) {
        if (request.has_header(name)) headers.emplace(name, request.get_header_value(name));
      }
      httplib::Request forward;
      forward.method = request.method;
      forward.path = request.path;
      forward.headers = headers;
      forward.body = request.body;
      httplib::Response answer;
      httplib::Error error = httplib::Error::Success;
      if (!back.send(forward, answer, error)) {
        response.status = 502;
        return;
      }
      response.status = answer.status;
      response.set_content(answer.body, answer.get_header_value("Content-Type").c_str());
    };
    server_.Get(".*", pass);
    server_.Post(".*", pass);
    server_.Put(".*", pass);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~TlsFront() {
    server_.stop();
    thread_.join();
  }
  bool valid() const { return server_.is_valid() && port_ > 0; }
  std::string address() const { return "https://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::SSLServer server_;
  std::thread thread_;
  int port_ = 0;
};

class ScoresTlsTest : public ScoresCommandFixture {
 protected:
  void SetUp() override {
    ScoresCommandFixture::SetUp();
    if (HasFatalFailure()) return;
    std::string output;
    ASSERT_TRUE(MakeCertificate(folder_, "here", "IP:127.0.0.1", &output)) << output;
    ASSERT_TRUE(MakeCertificate(folder_, "elsewhere", "DNS:scores.example.org", &output)) << output;
  }

  // tavoni with only `trusted` (folder_/NAME.pem) as the certificates it
  // trusts.
  int Tavoni(const std::string& trusted, const std::vector<std::string>& args, std::string* output) {
    ChildEnvironment env;
    env.set = {"XDG_DATA_HOME=" + folder_ + "/data", "XDG_CONFIG_HOME=" + folder_ + "/config", "USER=tls-player",
               "SSL_CERT_FILE=" + folder_ + "/" + trusted + ".pem", "SSL_CERT_DIR=" + folder_ + "/no-such-folder"};
    return RunProgram({TAVONI_BINARY}, args, env, output);
  }
};

TEST_F(ScoresTlsTest, ARunIsSubmittedAndTheTableReadOverHttps) {
  TlsFront front(folder_ + "/here.pem", folder_ + "/here.key", server_.port());
  ASSERT_TRUE(front.valid());
  const std::vector<uint8_t> replay = RecordFinishedRun(TakeTicket(server_.port()), 1, folder_);
  const GameOverSeen seen = FirstGameOver(replay, folder_);
  ASSERT_GT(seen.frame, 0u);
  WriteBytes(folder_ + "/run.tvr", replay);

  std::string output;
  EXPECT_EQ(Tavoni("here", {"--submit", folder_ + "/run.tvr", "--server", front.address()}, &output), 0) << output;
  EXPECT_NE(output.find("accepted: " + GroupedNumber(seen.score) + " points as tls-player"), std::string::npos)
      << output;
  EXPECT_EQ(Tavoni("here", {"--scores", front.address() + "/"}, &output), 0) << output;
  EXPECT_NE(output.find("1  tls-player"), std::string::npos) << output;
  EXPECT_NE(output.find(GroupedNumber(seen.score)), std::string::npos) << output;
}

TEST_F(ScoresTlsTest, ACertificateNotTrustedOrForAnotherHostIsRefusedAndSaid) {
  struct Case {
    const char* served;   // the front's certificate
    const char* trusted;  // what tavoni trusts
    const char* said;
  };
  const Case cases[] = {
      {"elsewhere", "elsewhere", "certificate is not made out to 127.0.0.1"},
      {"here", "elsewhere", "certificate is not trusted (self-signed certificate)"},
  };
  for (const Case& c : cases) {
    TlsFront front(folder_ + "/" + c.served + ".pem", folder_ + "/" + c.served + ".key", server_.port());
    ASSERT_TRUE(front.valid());
    std::string output;
    EXPECT_EQ(Tavoni(c.trusted, {"--scores", front.address()}, &output), 1) << c.served << ": " << output;
    EXPECT_NE(output.find(c.said), std::string::npos) << c.served << ": " << output;
    EXPECT_EQ(output.find("No runs yet"), std::string::npos) << c.served << ": " << output;
  }
  // An https:// address where the server speaks plain HTTP.
  std::string output;
  EXPECT_EQ(Tavoni("here", {"--scores", "https://127.0.0.1:" + std::to_string(server_.port())}, &output), 1) << output;
  EXPECT_NE(output.find("no TLS connection"), std::string::npos) << output;
}

#endif

}  // namespace
