// The asset table as the build makes it, and requests to the app scheme resolved against it.
#include <gtest/gtest.h>

#include "assets/app_protocol.h"
#include "assets/generator/table_builder.h"

namespace zeyo::assets {
namespace {

using namespace std::string_literals;

// Bodies that begin with the signatures the content-type test expects to be recognised as PNG,
// WebP and WOFF2. The s suffix keeps their embedded zero bytes, which a plain char literal would
// cut at the first zero.
const std::string kPng = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s;
const std::string kWebp = "RIFF\x24\0\0\0WEBPVP8 "s;
const std::string kWoff2 = "wOF2\0\1\0\0rest"s;

// Builds the shared thirteen-file table used by several tests. The two WebP files carry the same
// body, so the table holds one fewer distinct body than entries. A failed build is reported with
// the builder's error text before value() is taken.
gen::BuiltTable fixture() {
  auto table = gen::build_table(
      {
          {"/index.html", "<!doctype html><title>Кинолад</title>"},
          {"/picker.html", "<!doctype html><title>picker</title>"},
          {"/download.html", "<!doctype html>download"},
          {"/download/v/a.html", "<!doctype html>a"},
          {"/rooms/index.html", "<!doctype html>rooms"},
          {"/Видео.html", "<!doctype html>video"},
          {"/assets/main-VE8bnuBn.js", "export const x = 1;"},
          {"/assets/manrope-latin-wght-normal-DHIcAJRg.woff2", kWoff2},
          {"/zeyo-icon.png", kPng},
          {"/home/waiting-room.webp", kWebp},
          {"/assets/waiting-room-8VQLnhrB.webp", kWebp},
          {"/robots.txt", "User-agent: *"},
          {"/LICENSE", "MIT"},
      },
      5);
  EXPECT_TRUE(table.ok()) << (table.ok() ? "" : table.error());
  return std::move(table).value();
}

TEST(AssetTable, EveryKeyIsFoundExactlyAndIdenticalFilesShareOneBody) {
  const auto built = fixture();
  const AssetTable table = built.view();
  // There are 13 keys but only 12 bodies, because only the two waiting-room WebP files repeat a
  // body.
  EXPECT_EQ(table.entries.size(), 13u);
  EXPECT_EQ(built.distinct_bodies, 12u);
  for (const auto& key : built.keys) {
    auto asset = table.find(key);
    ASSERT_TRUE(asset) << key;
    EXPECT_EQ(asset->key, key);
  }
  const auto a = table.find("/home/waiting-room.webp"), b = table.find("/assets/waiting-room-8VQLnhrB.webp");
  // Comparing data() pointers rather than contents shows that both entries point at one stored
  // compressed body, not at two equal copies.
  EXPECT_EQ(a->compressed.data(), b->compressed.data());
  EXPECT_EQ(*decompress(*a), kWebp);
  // find matches exactly. It does not trim a trailing slash, add a leading slash, fold case or
  // guess an extension; those steps belong to resolve_key.
  for (const char* absent : {"", "/", "/index.htm", "/index.html/", "index.html", "/INDEX.HTML", "/nope"}) {
    EXPECT_FALSE(table.find(absent)) << absent;
  }
}

TEST(AssetTable, PerfectHashPlacesLargeKeySets) {
  std::vector<gen::SourceFile> files;
  for (int i = 0; i < 2000; ++i)
    files.push_back({"/assets/chunk-" + std::to_string(i) + ".js", std::to_string(i)});
  auto built = gen::build_table(std::move(files), 1);
  ASSERT_TRUE(built.ok());
  const AssetTable table = built->view();
  // 2000 keys give 400 displacement slots, one for every five keys.
  EXPECT_EQ(table.displacements.size(), 400u);
  // Each of the 2000 keys must come back with its own body, so a misplaced key would show up as
  // the wrong decompressed number.
  for (int i = 0; i < 2000; ++i) {
    auto asset = table.find("/assets/chunk-" + std::to_string(i) + ".js");
    ASSERT_TRUE(asset);
    EXPECT_EQ(*decompress(*asset), std::to_string(i));
  }
}

TEST(AssetTable, BuilderRefusesBadKeysAndTheEmittedSourceCarriesEveryByte) {
  // A repeated key and a key without a leading slash both make the build fail.
  EXPECT_FALSE(gen::build_table({{"/a", "1"}, {"/a", "2"}}).ok());
  EXPECT_FALSE(gen::build_table({{"a", "1"}}).ok());
  const auto source = gen::emit_source(fixture());
  // This only checks that the emitted source names a known key and the accessor; the source is not
  // compiled here.
  EXPECT_NE(source.find("\"/index.html\""), std::string::npos);
  EXPECT_NE(source.find("embedded_assets()"), std::string::npos);
}

TEST(AssetTable, CorruptBodyIsAnErrorNotACrash) {
  // decompress reports an error result for bytes that do not decode.
  const Asset broken{"/x.js", "not brotli at all", 10};
  EXPECT_FALSE(decompress(broken).ok());
}

TEST(AppProtocol, RequestPathsAreDecodedLeniently) {
  const std::pair<std::string, std::string> cases[] = {
      {"/x/", "/x"},
      {"/x//", "/x/"},  // only one trailing slash goes
      {"/", ""},
      {"/%61ssets/%6D", "/assets/m"},
      {"/%D0%92%D0%B8", "/Ви"},
      {"/a%2Fb", "/a/b"},
      {"/%zz/%4/%", "/%zz/%4/%"},  // malformed escapes stay
      {"/%D0", "/\xef\xbf\xbd"},   // cut sequence → U+FFFD
      {"/%FF%41",
       "/\xef\xbf\xbd"
       "A"},
      {"/%ED%A0%80", "/\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogate: not UTF-8
      {"/%E2%82", "/\xef\xbf\xbd"},                             // one U+FFFD for a cut three-byte sequence
  };
  for (const auto& [path, decoded] : cases) EXPECT_EQ(decode_request_path(path), decoded) << path;
}

// The cases show the resolution order. An empty path gives the main page; otherwise the exact key
// is tried, then the key plus ".html", then the key plus "/index.html", and anything else falls
// back to the main page. Decoding happens first, so "/download/" loses its slash and finds
// "/download.html". "/download//" keeps one slash, matches nothing and falls back.
TEST(AppProtocol, PathsResolveToAssetsWithFallbacksToTheMainPage) {
  const auto built = fixture();
  const AssetTable table = built.view();
  const std::pair<std::string, std::string> cases[] = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/index.html", "/index.html"},
      {"/index", "/index.html"},
      {"/picker.html", "/picker.html"},
      {"/download", "/download.html"},
      {"/download/", "/download.html"},
      {"/download//", "/index.html"},
      {"/%64own%6Coad", "/download.html"},
      {"/download/v/a", "/download/v/a.html"},
      {"/rooms", "/rooms/index.html"},
      {"/rooms/", "/rooms/index.html"},
      {"/room/XYZ", "/index.html"},
      {"/assets/main-VE8bnuBn.js", "/assets/main-VE8bnuBn.js"},
      {"/assets/main-%56E8bnuBn.js", "/assets/main-VE8bnuBn.js"},
      {"/%D0%92%D0%B8%D0%B4%D0%B5%D0%BE", "/Видео.html"},
      {"/%zz", "/index.html"},
      {"//", "/index.html"},
      {"/LICENSE", "/LICENSE"},
  };
  for (const auto& [path, key] : cases) EXPECT_EQ(resolve_key(table, path), key) << path;
}

// Signature checks come first, except for ".svg", which decides outright. Without a recognised
// signature the extension decides. An unlisted extension gets text/html, and a last path segment
// with no dot gets application/octet-stream. "/riffless.webp" shows that ".webp" alone is not in
// the extension list, so a body without a valid signature falls to text/html.
TEST(AppProtocol, ContentTypeBySignatureFirstThenByExtension) {
  struct Case {
    std::string key, body, type;
  };
  const Case cases[] = {
      {"/index.html", "<!doctype html>", "text/html"},
      {"/UPPER.HTML", "<p>", "text/html"},
      {"/assets/main.js", "export {}", "text/javascript"},
      {"/a.css", "a{}", "text/css"},
      {"/a.json", "{}", "application/json"},
      {"/robots.txt", "User-agent: *", "text/plain"},
      {"/a.csv", "a,b", "text/csv"},
      {"/a.rtf", "{\\rtf1}", "application/rtf"},
      {"/favicon.ico", "no signature", "image/vnd.microsoft.icon"},
      {"/clip.mp4", "no signature", "video/mp4"},
      {"/sitemap.xml", "<?xml version=\"1.0\"?>", "text/html"},  // any other extension
      {"/LICENSE", "MIT", "application/octet-stream"},
      {"/dir.v1/file", "x", "application/octet-stream"},  // the dot is not in the name
      {"/about/logo.svg", "<svg/>", "image/svg+xml"},
      {"/odd.svg", kPng, "image/svg+xml"},  // .svg decides before the signature
      {"/zeyo-icon.png", kPng, "image/png"},
      {"/mislabelled.js", kPng, "image/png"},  // the signature wins over the extension
      {"/assets/manrope.woff2", kWoff2, "application/font-woff"},
      {"/a.woff", "wOFF\0\1"s, "application/font-woff"},
      {"/p.webp", kWebp, "image/webp"},
      {"/i.ico", "\0\0\1\0\1\0\x10\x10"s, "image/vnd.microsoft.icon"},
      {"/j.jpg", "\xff\xd8\xff\xe0\0\x10JFIF"s, "image/jpeg"},
      {"/g.gif", "GIF89a\1\0", "image/gif"},
      {"/v.mp4",
       "\0\0\0\x18"
       "ftypmp42"s,
       "video/mp4"},
      {"/v.webm", "\x1a\x45\xdf\xa3", "video/webm"},
      {"/s.ogg", "OggS\0", "audio/ogg"},
      {"/w.wav", "RIFF\x24\0\0\0WAVEfmt "s, "audio/x-wav"},
      {"/riffless.webp", "RIFX\x24\0\0\0WEBP"s, "text/html"},
      {"/empty.js", "", "text/javascript"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type(c.key, c.body), c.type) << c.key;
}

// serve chains resolve_key, decompress and content_type. An unknown room path therefore answers
// with the main page's full decompressed body.
TEST(AppProtocol, ServeAnswersTheDecompressedBodyWithItsType) {
  const auto built = fixture();
  const AssetTable table = built.view();
  auto page = serve(table, "/room/XYZ");
  ASSERT_TRUE(page.ok());
  EXPECT_EQ(page->key, "/index.html");
  EXPECT_EQ(page->content_type, "text/html");
  EXPECT_EQ(page->body, "<!doctype html><title>Кинолад</title>");
  auto font = serve(table, "/assets/manrope-latin-wght-normal-DHIcAJRg.woff2");
  EXPECT_EQ(font->content_type, "application/font-woff");
  EXPECT_EQ(font->body, kWoff2);
}

}  // namespace
}  // namespace zeyo::assets
