/*
 * Shows a web page as plain text in a label: the HTML is stripped to its words and line breaks,
 * with no styling or scripts. LoadUrl takes the text from the cache or starts a request, which
 * Update polls; ShowPage takes HTML the caller already has. Both routes cache the converted text
 * by address and end in Show, which fills the label and sizes the scroll content. _url is the page
 * wanted last, and it decides whether an answer is still shown.
 */
#include "engine/platform/WebView.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "log/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/LayoutReader.h"
#include "engine/scene/Widget.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace Engine {

namespace {

// Works byte by byte and keeps the length, so an offset found in the lowered copy is also valid in
// the original; HtmlToText relies on this.
std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  // Zero, surrogates and values beyond Unicode's range become the replacement character U+FFFD. As
  // an example of the encoding, 0x20AC takes the three-byte branch and gives E2 82 AC.
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The entity at html[i] ('&'), appended to out; returns the index after it (or i + 1 when it is none).
size_t Entity(std::string_view html, size_t i, std::string& out) {
  const size_t semi = html.find(';', i);
  // An ampersand with no semicolon within 10 bytes is ordinary text. Only the '&' is consumed, so
  // the caller's loop copies what follows it as usual.
  if (semi == std::string_view::npos || semi - i > 10) {
    out += '&';
    return i + 1;
  }
  const std::string_view name = html.substr(i + 1, semi - i - 1);
  static const std::pair<const char*, const char*> kNamed[] = {
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}, {"middot", "·"}};
  for (const auto& [n, text] : kNamed)
    if (name == n) {
      out += text;
      return semi + 1;
    }
  if (name.size() > 1 && name[0] == '#') {
    // "&#x41;" and "&#65;" both give "A": the digits begin after the "x" or right after the "#".
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string digits(name.substr(hex ? 2 : 1));
    char* end = nullptr;
    const unsigned long cp = digits.empty() ? 0 : std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
    // end stays null when there are no digits, so "&#x;" is kept as text, as is a number followed
    // by other characters.
    if (end && *end == '\0') {
      AppendUtf8(out, static_cast<uint32_t>(cp));
      return semi + 1;
    }
  }
  out += '&';
  return i + 1;
}

bool IsBlock(const std::string& tag) {
  static const char* kBlocks[] = {"p",     "div",     "br",      "h1", "h2",  "h3", "h4",
                                  "h5",    "h6",      "li",      "ul", "ol",  "tr", "table",
                                  "title", "section", "article", "hr", "body"};
  return std::any_of(std::begin(kBlocks), std::end(kBlocks), [&](const char* b) { return tag == b; });
}

// Collapses runs of spaces, trims every line and keeps at most one empty line between paragraphs.
std::string Tidy(const std::string& raw) {
  std::string out, line;
  int blank = 0;
  // Ends the current line. Empty lines are only counted, and turned into a single gap when the
  // next text arrives: "a\n\n\nb" becomes "a\n\nb". Gaps before the first text and after the last
  // one therefore vanish.
  auto flush = [&] {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.empty()) {
      ++blank;
    } else {
      if (!out.empty()) out += blank > 0 ? "\n\n" : "\n";
      out += line;
      blank = 0;
    }
    line.clear();
  };
  for (char c : raw) {
    if (c == '\n') {
      flush();
    } else if (c == ' ') {
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else {
      line += c;
    }
  }
  flush();
  return out;
}

// A rough height of the text wrapped at width: CJK glyphs are about one font size wide.
float TextHeight(const std::string& text, float fontSize, float width, float lineHeight) {
  float lines = 0, run = 0;
  auto end = [&] {
    // Each line of the text takes at least one row, even when empty. At font size 20 and width
    // 100, 30 ASCII letters run to 330 and take 4 rows; with lineHeight 1.5 that is 4 * 20 * 1.5 =
    // 120. The inner max avoids dividing by zero.
    lines += std::max(1.0f, std::ceil(run / std::max(1.0f, width)));
    run = 0;
  };
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (text[i] == '\n')
      end();
    else
      run += length == 1 ? fontSize * 0.55f : fontSize;
    i += length;
  }
  end();
  return lines * fontSize * lineHeight;
}

}  // namespace

std::string WebView::HtmlToText(std::string_view html) {
  std::string raw;
  size_t i = 0;
  while (i < html.size()) {
    const char c = html[i];
    if (c == '<') {
      if (html.compare(i, 4, "<!--") == 0) {
        const size_t close = html.find("-->", i + 4);
        // A comment that is never closed swallows the rest of the page.
        i = close == std::string_view::npos ? html.size() : close + 3;
        continue;
      }
      const size_t close = html.find('>', i);
      // A tag cut off before its '>' ends the conversion; the text gathered so far is kept.
      if (close == std::string_view::npos) break;
      std::string_view inner = html.substr(i + 1, close - i - 1);
      const bool ending = !inner.empty() && inner[0] == '/';
      if (ending) inner.remove_prefix(1);
      size_t n = 0;
      while (n < inner.size() && std::isalnum(static_cast<unsigned char>(inner[n]))) ++n;
      const std::string tag = Lower(inner.substr(0, n));
      i = close + 1;
      // Nothing of these reaches the page's text.
      if (!ending && (tag == "head" || tag == "script" || tag == "style")) {
        // The search runs on a lowered copy so that "</SCRIPT>" matches too. The loop resumes at
        // the closing tag itself, which is then read like any other and, not being a block, adds
        // nothing.
        const size_t end = Lower(html.substr(i)).find("</" + tag);
        i = end == std::string::npos ? html.size() : i + end;
        continue;
      }
      // Paragraphs and headings stand apart by an empty line; list items and breaks only start a line.
      const bool paragraph =
          tag == "p" || (tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6');
      // "<p>a</p><p>b</p>" gives "\n\na\n\n\nb\n", which Tidy reduces to "a\n\nb". A closing li
      // adds no break, so list items stay on adjacent lines.
      if (!ending && IsBlock(tag)) raw += paragraph ? "\n\n" : "\n";
      if (ending && IsBlock(tag) && tag != "li" && tag != "tr" && tag != "br") raw += '\n';
      if (!ending && tag == "li") raw += "•\u00A0";  // no break: the bullet stays with its words
      continue;
    }
    if (c == '&') {
      i = Entity(html, i, raw);
      continue;
    }
    // Line breaks in the source are mere spacing in HTML; Tidy later collapses the runs of spaces.
    raw += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    ++i;
  }
  return Tidy(raw);
}

void WebView::Configure(const nlohmann::json& entry, LayoutReader& reader) {
  LabelPath = reader.String(entry, "label", LabelPath);
  StartPage = reader.String(entry, "startPage", StartPage);
  LineHeight = reader.Float(entry, "lineHeight", LineHeight);
}

void WebView::Start() {
  // A page asked for before Start is not replaced by the start page.
  if (!StartPage.empty() && _url.empty()) LoadUrl(StartPage);
}

void WebView::LoadUrl(const std::string& url) {
  _url = url;
  if (auto it = _cache.find(url); it != _cache.end()) {
    // Dropping the pending request keeps its late answer from replacing the cached page.
    _request.reset();
    Show(it->second);
    return;
  }
  ++_fetches;
  _request = HttpClient::Shared().Get(url);
}

void WebView::ShowPage(const std::string& url, const std::string& html) {
  _url = url;
  _request.reset();
  std::string text = HtmlToText(html);
  _cache[url] = text;
  Show(text);
}

void WebView::Update() {
  if (!_request || !_request->IsDone()) return;
  // Moving the request out leaves _request empty, so one answer is handled once.
  std::shared_ptr<HttpRequest> done = std::move(_request);
  if (!done->Succeeded()) {
    Log::Warning("[WebView] " + done->Error());
    // A failure is not cached, so loading the same address again makes a new request.
    Show(kFailedText);
    return;
  }
  std::string text = HtmlToText(done->Text());
  _cache[done->Url()] = text;
  if (done->Url() == _url) Show(text);
}

std::string WebView::ShownText() const {
  Widget* label = Owner() ? Owner()->Find(LabelPath) : nullptr;
  UI::Text* text = label ? label->GetComponent<UI::Text>() : nullptr;
  return text ? text->Value : std::string();
}

void WebView::Show(const std::string& text) {
  Widget* label = Owner() ? Owner()->Find(LabelPath) : nullptr;
  UI::Text* field = label ? label->GetComponent<UI::Text>() : nullptr;
  if (!field) {
    Log::Warning("[WebView] no text label at " + LabelPath);
    return;
  }
  field->Value = text;
  // The content grows to the text, from the top, so the scroll area can reach all of it.
  auto* scroll = Owner()->GetComponent<UI::ScrollRect>();
  Widget* content = scroll ? scroll->Content() : nullptr;
  if (!content) return;
  // A label without a width cannot be wrapped against, so the view's own width stands in.
  const float width = label->WorldRect().W > 0 ? label->LocalRect().W : Owner()->LocalRect().W;
  const float height = TextHeight(text, static_cast<float>(field->FontSize), width, LineHeight) + 40;
  // The content is at least as high as the view, and the offset is reset so that a new page begins
  // at its top, not where the last one was left.
  content->Rect.SizeDelta.Y = std::max(height, Owner()->LocalRect().H);
  content->Rect.AnchoredPosition.Y = 0;
}

}  // namespace Engine
