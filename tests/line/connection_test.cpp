#include <gmock/gmock.h>

#include "line_fixture.h"

namespace tallowick::line::test {
namespace {

using testing::HasSubstr;
using testing::Not;

TEST(ConnectionText, UsableTextsPassAndPasswordsOrNonsenseAreRefused) {
  struct Case {
    const char* text;
    const char* refusal;  // a part of the reason; nothing: usable
  };
  const Case cases[] = {
      {"postgresql://station@line-server/tallowick", nullptr},
      {"postgresql://station@line-server:5433/tallowick?sslmode=verify-full", nullptr},
      {"host=line-server dbname=tallowick user=station7", nullptr},
      {"service=tallowick", nullptr},
      {"postgresql://station:secret@line-server/tallowick", "файла паролей libpq"},
      {"postgresql://line-server/tallowick?password=secret", "файла паролей libpq"},
      {"host=line-server password=secret", "файла паролей libpq"},
      {"host=line-server sslpassword=secret", "файла паролей libpq"},
      {"", "не задано"},
      {"  \t", "не задано"},
      {"host=line-server dbname", "не читается"},
      {"tallowick", "не читается"},
      {"host=line-server colour=blue", "не читается"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto refused = connectionRefused(c.text);
    if (!c.refusal) {
      EXPECT_EQ(refused, std::nullopt);
      continue;
    }
    ASSERT_TRUE(refused);
    EXPECT_THAT(*refused, HasSubstr(c.refusal));
    EXPECT_THAT(*refused, Not(HasSubstr("secret")));
    EXPECT_EQ(refused->back(), '.');
  }
}

TEST_F(LineTest, TlsIsCheckedAgainstTheStationsAuthority) {
  initialise();
  struct Case {
    std::string extra;
    const char* refusal;  // nothing: connects, encrypted
  };
  const Case cases[] = {
      {"", nullptr},
      {"sslrootcert='" + server().otherCa.string() + "'", "сертификатом, которому доверяет"},
      // The server has no entry for a connection in plain text.
      {"sslmode=disable", "Нет связи с базой линии"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    auto opened = Connection::open(database().conninfo(pgStation(1), c.extra));
    if (!c.refusal) {
      ASSERT_TRUE(opened) << opened.error().message;
      EXPECT_TRUE(opened.value()->tls());
      EXPECT_EQ(opened.value()->server(),
                "127.0.0.1:" + std::to_string(server().port) + "/" + database().name());
      EXPECT_EQ(opened.value()->user(), pgStation(1));
      continue;
    }
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind, StoreErrorKind::Unavailable);
    EXPECT_THAT(opened.error().message, HasSubstr(c.refusal));
  }
}

TEST_F(LineTest, AMissingPasswordIsToldAndNeverAskedFor) {
  initialise();
  auto opened = Connection::open(database().conninfo(pgStation(1), "passfile=/dev/null"));
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().kind, StoreErrorKind::Unavailable);
  EXPECT_THAT(opened.error().message, HasSubstr("в файле паролей libpq и в файле служб его нет"));
}

TEST_F(LineTest, ADatabaseWithoutTheSchemaOrAUserWithoutTheRoleIsRefused) {
  auto bare = Connection::open(database().conninfo(kPgOwner));
  ASSERT_FALSE(bare);
  EXPECT_EQ(bare.error().kind, StoreErrorKind::Unavailable);
  EXPECT_THAT(bare.error().message, HasSubstr("нет схемы Tallowick"));
  EXPECT_THAT(bare.error().message, HasSubstr("tallowick-cli db init"));

  initialise();
  auto outsider = Connection::open(database().conninfo(kPgOutsider));
  ASSERT_FALSE(outsider);
  EXPECT_EQ(outsider.error().kind, StoreErrorKind::Denied);
  EXPECT_THAT(outsider.error().message, HasSubstr("tallowick_station"));
}

TEST_F(LineTest, AServerThatIsNotThereIsToldWithinTheTimeOut) {
  // A port nothing listens on: the cluster's own, once more plus one.
  PgServer nowhere = server();
  nowhere.port = server().port == 65535 ? 1 : server().port + 1;
  auto opened = Connection::open(nowhere.conninfo(pgStation(1), database().name()), 2);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().kind, StoreErrorKind::Unavailable);
  EXPECT_THAT(opened.error().message, HasSubstr("Нет связи с базой линии 127.0.0.1"));
}

TEST_F(LineTest, AConnectionLostOnTheWayIsToldAsUnavailable) {
  initialise();
  auto c = connect(pgStation(3));
  ASSERT_NE(c, nullptr);
  // The server ends this connection as it would on a shutdown.
  const auto ended = c->execute("SELECT pg_terminate_backend(pg_backend_pid())");
  ASSERT_FALSE(ended);
  EXPECT_EQ(ended.error().kind, StoreErrorKind::Unavailable);
  EXPECT_FALSE(c->connected());
  const auto next = Book(*c).takeNext(pgStation(3), "ЕД800");
  ASSERT_FALSE(next);
  EXPECT_EQ(next.error().kind, StoreErrorKind::Unavailable);
  EXPECT_THAT(next.error().message, HasSubstr("Связь с базой линии 127.0.0.1"));
}

TEST_F(LineTest, AConnectionNamesItselfToTheServer) {
  initialise();
  auto c = connect(pgStation(2));
  ASSERT_NE(c, nullptr);
  auto name = c->query("SELECT current_setting('application_name')");
  ASSERT_TRUE(name) << name.error().message;
  EXPECT_EQ(name.value().text(0, 0), "tallowick");
}

}  // namespace
}  // namespace tallowick::line::test
