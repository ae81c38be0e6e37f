// The upgrade description as the client reads it: what is an offer, and the
// files that are none (empty, malformed, pointing elsewhere).
#include "online/upgrade_info.h"

#include <gtest/gtest.h>

#include <string>

namespace qbpd {
namespace {

constexpr char kUrl[] = "http://127.0.0.1:8931/download/upgrade.xml";

std::string Xml(const std::string& version, const std::string& location) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<upgrade>\n"
         "  <version>" +
         version + "</version>\n  <location>" + location +
         "</location>\n  <size>48</size>\n  <notes>Better &amp; faster"
         "</notes>\n</upgrade>\n";
}

TEST(UpgradeInfoTest, AnOfferOnTheSameSiteIsRead) {
  const auto offer = ReadUpgradeXml(
      Xml("2.0.1", "http://127.0.0.1:8931/download/upgrade1.exe"), kUrl);
  ASSERT_TRUE(offer.has_value());
  EXPECT_EQ(offer->version, "2.0.1");
  EXPECT_EQ(offer->location, "http://127.0.0.1:8931/download/upgrade1.exe");
  EXPECT_EQ(offer->size, "48");
  EXPECT_EQ(offer->notes, "Better & faster");
  // Comments, blanks, elements of later versions and a missing size or
  // notes are no trouble.
  EXPECT_TRUE(ReadUpgradeXml(
      "<!-- made by hand -->\n<upgrade><channel>stable</channel>"
      "<version>2</version><location>HTTP://127.0.0.1:8931/u</location>"
      "</upgrade>\n<!-- end -->\n",
      kUrl));
  // The default port, written or not, is the same site.
  EXPECT_TRUE(ReadUpgradeXml(Xml("2", "https://photos.example:443/u1.exe"),
                             "https://photos.example/download/upgrade.xml"));
}

TEST(UpgradeInfoTest, FilesThatOfferNothing) {
  struct Case {
    const char* what;
    std::string xml;
  };
  const std::string here = "http://127.0.0.1:8931/download/upgrade1.exe";
  const Case cases[] = {
      {"empty", ""},
      {"blanks", "  \n\t"},
      {"declaration only", "<?xml version=\"1.0\"?>"},
      {"an HTML page", "<html><body>Not found</body></html>"},
      {"cut short", Xml("2.0", here).substr(0, 70)},
      {"not closed",
       "<upgrade><version>2.0</version><location>" + here + "</location>"},
      {"element not closed",
       "<upgrade><version>2.0<location>" + here + "</location></upgrade>"},
      {"no version", "<upgrade><location>" + here + "</location></upgrade>"},
      {"no location", "<upgrade><version>2.0</version></upgrade>"},
      {"two versions",
       "<upgrade><version>2.0</version><version>9</version>"
       "<location>" +
           here + "</location></upgrade>"},
      {"text after the end", Xml("2.0", here) + "junk"},
      {"an unknown entity", Xml("2.0", here + "&nbsp;")},
      {"markup in a value", Xml("2.0<b>", here)},
      {"an empty version", Xml("", here)},
      {"a word for a version", Xml("latest", here)},
      {"a negative version", Xml("-1.0", here)},
      {"a version with a gap", Xml("2..0", here)},
      {"too many parts", Xml("1.2.3.4.5", here)},
      {"a huge part", Xml("99999999999", here)},
      {"another host", Xml("2.0", "http://evil.example:8931/upgrade1.exe")},
      {"another port", Xml("2.0", "http://127.0.0.1:8932/upgrade1.exe")},
      {"another scheme", Xml("2.0", "https://127.0.0.1:8931/upgrade1.exe")},
      {"a file URL", Xml("2.0", "file:///tmp/upgrade1.exe")},
      {"a relative path", Xml("2.0", "/download/upgrade1.exe")},
      {"credentials that name another host",
       Xml("2.0", "http://127.0.0.1:8931@evil.example/upgrade1.exe")},
      {"an empty location", Xml("2.0", "")},
      {"a blank in the location", Xml("2.0", here + " x")},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ReadUpgradeXml(c.xml, kUrl).has_value()) << c.what;
  }
}

TEST(UpgradeInfoTest, OriginsOfAddresses) {
  struct Case {
    const char* url;
    const char* origin;
  };
  const Case cases[] = {
      {"http://Host:81/a?b#c", "http://host:81"},
      {"https://host", "https://host:443"},
      {"http://host/x", "http://host:80"},
      {"http://[::1]:8931/x", "http://[::1]:8931"},
      {"http://[::1]/x", "http://[::1]:80"},
      {"ftp://host/x", ""},
      {"host/x", ""},
      {"http://user@host/x", ""},
      {"http://host:8o/x", ""},
      {"http:///x", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UrlOrigin(c.url), c.origin) << c.url;
  }
}

TEST(UpgradeInfoTest, TheSignatureLiesBesideTheDownload) {
  EXPECT_EQ(SignatureUrl("http://h/download/upgrade1.exe"),
            "http://h/download/upgrade1.exe.sig");
  EXPECT_EQ(SignatureUrl("http://h/u1.exe?build=7"),
            "http://h/u1.exe.sig?build=7");
}

}  // namespace
}  // namespace qbpd
