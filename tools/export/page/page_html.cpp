/*
 * Builds the web page for a playback as one self-contained HTML string. It holds the compiled-in
 * styles and script, the dialog panel drawn as absolutely placed controls, a read-out table, and
 * three data blocks in script elements with their own ids: metadata, every frame's read-outs, and
 * the packed frames. PageHtml assembles these parts. PanelHtml turns pixel positions into em of
 * the dialog's font size, and ReadoutTableHtml fills the table from the first read-out row. Text
 * taken from the content goes through EscapeHtml in markup and through JsonString inside the JSON
 * blocks.
 */
#include "tools/export/page/page_html.h"

#include <cstdio>

#include "tools/export/page/page_assets.h"

namespace page {

namespace {

// What each read-out is, in drawing order (the columns of the read-out CSV).
const char* const kReadoutNames[kReadoutColumns] = {
    "Distance to the attracting centre", "Distance to the second focus", "Distance to the directrix",
    "Sum of the two focal distances",    "Eccentricity",                 "Step"};

// Only the low 24 bits are kept, as six hex digits, so 0x12abcdef gives "#abcdef".
std::string Colour(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", rgb & 0xffffffu);
  return text;
}

// A length in the panel's em: `pixels` of the dialog's font size.
std::string Em(int pixels, int fontPixels) {
  char text[32];
  // Printed with four significant digits; 13 pixels at a font size of 8 give "1.625em".
  std::snprintf(text, sizeof text, "%.4gem", static_cast<double>(pixels) / fontPixels);
  return text;
}

std::string DataUri(const std::vector<uint8_t>& png) { return "data:image/png;base64," + Base64(png); }

// A JSON string: the read-outs hold digits, signs, points, exponents and
// blanks only, but quote and escape whatever they hold.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
      continue;
    }
    // "</" cannot end the script element that holds the JSON.
    if (c == '/' && !out.empty() && out.back() == '<') out += '\\';
    out += c;
  }
  return out + "\"";
}

// What a read-out's cells show as text: its digits, blank cells left out at
// either end.
std::string ShownText(const std::string& cells) {
  // Cells that are all blank give an empty string; " 12.5 " gives "12.5".
  const size_t first = cells.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return cells.substr(first, cells.find_last_not_of(' ') - first + 1);
}

std::string ControlStyle(const PanelControl& control, int fontPixels) {
  return "left:" + Em(control.x, fontPixels) + ";top:" + Em(control.y, fontPixels) +
         ";width:" + Em(control.width, fontPixels) + ";height:" + Em(control.height, fontPixels);
}

std::string ControlHtml(const PanelControl& control, int fontPixels) {
  const std::string place = " style=\"" + ControlStyle(control, fontPixels) + "\"";
  // Each class name carries its own leading blank so that it can follow "static" directly. A
  // control with neither flag adds no class.
  std::string classes = std::string(control.border ? " framed" : "") + (control.sunken ? " sunken" : "");
  switch (control.kind) {
    case PanelControl::Kind::kButton:
      // Only the button whose command is "pause" carries aria-pressed, starting at false.
      return "<button type=\"button\" class=\"push" + std::string(control.isDefault ? " default" : "") +
             "\" data-command=\"" + EscapeHtml(control.command) + "\"" +
             (control.command == "pause" ? " aria-pressed=\"false\"" : "") + place + ">" +
             EscapeHtml(control.text) + "</button>\n";
    case PanelControl::Kind::kText:
      return "<p class=\"static" + classes + "\"" + place + ">" + EscapeHtml(control.text) + "</p>\n";
    case PanelControl::Kind::kIcon:
      return "<div class=\"static icon" + classes + "\"" + place + "><img src=\"" + DataUri(control.iconPng) +
             "\" alt=\"\" style=\"width:" + Em(control.iconWidth, fontPixels) +
             ";height:" + Em(control.iconHeight, fontPixels) + "\"></div>\n";
  }
  // Reached only for a kind outside the three cases above; such a control adds no markup.
  return std::string();
}

std::string PanelHtml(const Panel& panel) {
  // A font size of zero or less is taken as 1 for the em lengths, so Em never divides by zero.
  const int em = panel.fontPixels > 0 ? panel.fontPixels : 1;
  char fontSize[48];
  // The dialog's font size relative to the reader's own text size (16 pixels
  // unless changed): the panel grows with the reader's text.
  std::snprintf(fontSize, sizeof fontSize, "%.4grem", panel.fontPixels / 16.0);
  // The dialog's colours become CSS custom properties on the section. The font face is escaped and
  // followed by fallback families.
  std::string html =
      "<section class=\"dialog\" aria-labelledby=\"panel-caption\" style=\"--face:" + Colour(panel.face) +
      ";--highlight:" + Colour(panel.highlight) + ";--shadow:" + Colour(panel.shadow) +
      ";--dark-shadow:" + Colour(panel.darkShadow) + ";--frame:" + Colour(panel.frame) +
      ";--text:" + Colour(panel.text) + "\">\n<h2 id=\"panel-caption\" class=\"caption\">" +
      EscapeHtml(panel.caption) + "</h2>\n<div class=\"panel\" style=\"font-family:'" + EscapeHtml(panel.fontFace) +
      "','Liberation Sans',Arimo,Helvetica,sans-serif;font-size:" + fontSize + ";width:" + Em(panel.width, em) +
      ";height:" + Em(panel.height, em) + "\">\n";
  for (const PanelControl& control : panel.controls) html += ControlHtml(control, em);
  return html + "</div>\n</section>\n";
}

std::string ReadoutTableHtml(const PageContent& content) {
  std::string html =
      "<table id=\"readouts\">\n<caption>Read-outs of frame <span id=\"readout-frame\">1</span> of " +
      std::to_string(content.frameCount) +
      "</caption>\n<thead><tr><th scope=\"col\">Read-out</th><th scope=\"col\">Shown</th>"
      "<th scope=\"col\">Value</th></tr></thead>\n<tbody>\n";
  // The table shows the first row's read-outs. With no rows at all, every Shown and Value cell
  // stays empty.
  for (int k = 0; k < kReadoutColumns; ++k) {
    const ReadoutRow* first = content.readouts.empty() ? nullptr : &content.readouts.front();
    html += "<tr><th scope=\"row\">" + std::string(kReadoutNames[k]) + "</th><td class=\"shown\">" +
            (first ? EscapeHtml(ShownText(first->shown[k])) : "") + "</td><td class=\"value\">" +
            (first ? EscapeHtml(first->values[k]) : "") + "</td></tr>\n";
  }
  return html +
         "</tbody>\n</table>\n<p class=\"note\">Shown: the digits in the picture. Value: the number they are "
         "drawn from, ten times each distance and the sum, a hundred times the eccentricity, the step over "
         "100; the picture shows four digits of a hundred times the value.</p>\n";
}

std::string ReadoutsJson(const std::vector<ReadoutRow>& rows) {
  std::string json = "[";
  for (size_t r = 0; r < rows.size(); ++r) {
    json += r == 0 ? "\n[" : ",\n[";
    // Each row is one array: the values of all columns, then the shown text of all columns. A row
    // therefore holds twice kReadoutColumns strings.
    for (int k = 0; k < kReadoutColumns; ++k) json += (k ? "," : "") + JsonString(rows[r].values[k]);
    for (int k = 0; k < kReadoutColumns; ++k) json += "," + JsonString(ShownText(rows[r].shown[k]));
    json += "]";
  }
  return json + "\n]";
}

}  // namespace

std::string Base64(const std::vector<uint8_t>& bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t k = 0;
  // Each whole group of three bytes becomes four characters. The loop stops with one or two bytes
  // still left.
  for (; k + 2 < bytes.size(); k += 3) {
    const uint32_t v = (uint32_t{bytes[k]} << 16) | (uint32_t{bytes[k + 1]} << 8) | bytes[k + 2];
    for (int shift : {18, 12, 6, 0}) out += kAlphabet[(v >> shift) & 63];
  }
  // One leftover byte gives two characters and "==", and two give three characters and "=". For
  // example, the single byte 'M' (0x4D) encodes as "TQ==".
  if (k < bytes.size()) {
    const bool two = k + 1 < bytes.size();
    const uint32_t v = (uint32_t{bytes[k]} << 16) | (two ? uint32_t{bytes[k + 1]} << 8 : 0);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += two ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string EscapeHtml(const std::string& text) {
  std::string out;
  // Escapes the five characters that matter in element text and in double- or single-quoted
  // attributes; every other byte passes unchanged.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string PageHtml(const PageContent& content) {
  const std::string title = EscapeHtml(content.title);
  // The title is escaped once and used twice, in the title element and in the h1 heading.
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      // Everything is in this file: the page may fetch nothing at all.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; "
      "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n<title>" +
      title + "</title>\n<link rel=\"icon\" type=\"image/png\" href=\"" + DataUri(content.iconPng) +
      "\">\n<style>\n" + kPageStyles + "</style>\n</head>\n<body>\n<main>\n<h1>" + title +
      "</h1>\n<div class=\"player\">\n<div id=\"stage\" class=\"stage\">\n<canvas id=\"picture\" width=\"" +
      std::to_string(content.width) + "\" height=\"" + std::to_string(content.height) +
      "\" role=\"img\" aria-label=\"The orbit, drawn frame by frame as the program draws it\"></canvas>\n"
      "<noscript><p>The playback needs JavaScript.</p></noscript>\n</div>\n<div class=\"side\">\n" +
      PanelHtml(content.panel) + ReadoutTableHtml(content) +
      "<div id=\"announce\" class=\"visually-hidden\" aria-live=\"polite\"></div>\n</div>\n</div>\n</main>\n"
      "<script type=\"application/json\" id=\"kelvane-meta\">{\"width\":" +
      std::to_string(content.width) + ",\"height\":" + std::to_string(content.height) +
      ",\"frames\":" + std::to_string(content.frameCount) + ",\"periodMs\":" + std::to_string(content.periodMs) +
      ",\"names\":[";
  // The names are taken from kReadoutNames, so they follow the same column order as the values in
  // each read-out row.
  for (int k = 0; k < kReadoutColumns; ++k) html += (k ? "," : "") + JsonString(kReadoutNames[k]);
  // The frames go in as Base64 inside a script of type application/octet-stream, which browsers do
  // not run. Base64 contains no '<', so it cannot close the element early. The page script itself
  // comes last.
  html += "]}</script>\n<script type=\"application/json\" id=\"kelvane-readouts\">" +
          ReadoutsJson(content.readouts) +
          "</script>\n<script type=\"application/octet-stream\" id=\"kelvane-frames\">" +
          Base64(content.packedFrames) + "</script>\n<script>\n" + kPageScript + "</script>\n</body>\n</html>\n";
  return html;
}

}  // namespace page
