/*
 * Checks the small platform helpers one by one: Base64, SHA-1, AES in CBC mode, XML parsing and
 * the conversion of HTML to text. They are plain calls that share no state between tests. Bad
 * input is expected to give an empty result, in several cases with an error text saying why,
 * rather than an exception.
 */
#include <gtest/gtest.h>

#include "engine/platform/Base64.h"
#include "engine/platform/Cipher.h"
#include "engine/platform/Digest.h"
#include "engine/platform/WebView.h"
#include "engine/platform/Xml.h"

namespace {

using Engine::Base64;
using Engine::Cipher;

TEST(Base64Test, EncodesAndDecodesStandardPaddedText) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe", "//4="}};
  for (const auto& [plain, text] : cases) {
    EXPECT_EQ(Base64::Encode(plain), text);
    auto back = Base64::Decode(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(std::string(back->begin(), back->end()), plain);
  }
  EXPECT_TRUE(Base64::Decode("Zm9v\r\nYg=="));  // line breaks are skipped
  // In turn: a group of three characters, a character outside the alphabet, a single digit that
  // cannot fill a byte, data after the padding, and a digit behind a padding sign.
  for (const char* bad : {"Zm9", "Zm9v!A==", "Z===", "Zg==Zg==", "Zm=v"})
    EXPECT_FALSE(Base64::Decode(bad)) << bad;
}

TEST(DigestTest, Sha1IsFortyLowerCaseHexDigits) {
  EXPECT_EQ(Engine::Digest::Sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(Engine::Digest::Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Engine::Digest::Sha1Hex("你好"), "440ee0853ad1e99f962b63e459ef992d7c211722");
}

TEST(CipherTest, AesCbcRoundTripsForEveryKeySizeAndRefusesBadInput) {
  const Cipher::Bytes iv(16, 7), plain = {'B', 'r', 'i', 's', 'k', 'o'};
  for (size_t keySize : {16u, 24u, 32u}) {
    const Cipher::Bytes key(keySize, 3);
    auto sealed = Cipher::AesCbcEncrypt(plain, key, iv);
    ASSERT_TRUE(sealed);
    // The 6 bytes of text get 10 bytes of padding, which makes 16.
    EXPECT_EQ(sealed->size(), 16u);  // one padded block
    EXPECT_EQ(Cipher::AesCbcDecrypt(*sealed, key, iv), plain);
  }
  std::string error;
  // The 6 bytes of plain are no whole block either, so this also fixes the order: the key length
  // is reported before the data is looked at, and the IV length below likewise.
  EXPECT_FALSE(Cipher::AesCbcDecrypt(plain, Cipher::Bytes(15, 1), iv, &error));
  EXPECT_EQ(error, "the AES key must be 16, 24 or 32 bytes");
  EXPECT_FALSE(Cipher::AesCbcDecrypt(plain, Cipher::Bytes(16, 1), Cipher::Bytes(8, 0), &error));
  EXPECT_EQ(error, "the AES IV must be 16 bytes");
  // Whole in length this time, so it is the padding after decryption that has to be refused.
  EXPECT_FALSE(Cipher::AesCbcDecrypt(Cipher::Bytes(16, 0), Cipher::Bytes(16, 1), iv, &error));
  EXPECT_EQ(error, "the data is not a whole number of blocks with valid padding");
  EXPECT_EQ(Cipher::RandomBytes(32).size(), 32u);
  EXPECT_NE(Cipher::RandomBytes(32), Cipher::RandomBytes(32));
}

TEST(XmlTest, ReadsElementsAndReportsMalformedText) {
  auto doc = Engine::Xml::Parse(
      "<GeocoderSearchResponse><status>0</status><result><formatted_address>北京市东城区</formatted_address>"
      "<pois><poi><formatted_address>x</formatted_address></poi></pois></result></GeocoderSearchResponse>");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->Name, "GeocoderSearchResponse");
  ASSERT_NE(doc->Child("status"), nullptr);
  EXPECT_EQ(doc->Child("status")->Text, "0");
  // Searches at any depth: one match lies directly in result, the other inside pois and poi. They
  // come in document order.
  const auto all = doc->Descendants("formatted_address");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->Text, "北京市东城区");
  std::string error;
  EXPECT_FALSE(Engine::Xml::Parse("<a><b></a>", &error));
  EXPECT_NE(error.find("offset"), std::string::npos) << error;
  EXPECT_FALSE(Engine::Xml::Parse("", &error));
}

TEST(WebViewTest, HtmlBecomesTheTextAReaderSees) {
  // Covers block breaks, collapsed white space, list bullets, named and numeric entities (20320 is
  // 你, hex 597D is 好), an unknown entity kept as written, hidden comments and scripts, and a tag
  // cut off at the end.
  const std::pair<std::string, std::string> cases[] = {
      {"<html><head><title>T</title><style>p{}</style></head><body><h1>标题</h1><p>一  "
       "行\n文字</p></body></html>",
       "标题\n\n一 行 文字"},
      {"<ul><li>甲</li><li>乙<br>二</li></ul>", "•\u00A0甲\n•\u00A0乙\n二"},
      {"a &amp; b &lt;c&gt; &#20320;&#x597D; &bogus; &", "a & b <c> 你好 &bogus; &"},
      {"<p>one</p><!-- <p>hidden</p> --><script>var x = '<p>';</script><p>two</p>", "one\n\ntwo"},
      {"<p>unclosed <b", "unclosed"},
  };
  for (const auto& [html, text] : cases) EXPECT_EQ(Engine::WebView::HtmlToText(html), text) << html;
}

}  // namespace
