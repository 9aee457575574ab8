#include "platform/painter/fonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include "platform/formats/dialog_units.h"

namespace painter {

namespace {

// What a dialog without a font of its own is drawn in.
const char* const kSystemFace = "Arial";

// Loaded after the machine's configuration, so these edits come last and
// decide: the same rasterisation whatever the user's fonts.conf says.
const char kRenderingRules[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="pattern">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintslight</const></edit>
    <edit name="autohint" mode="assign"><bool>false</bool></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
    <edit name="lcdfilter" mode="assign"><const>lcdnone</const></edit>
  </match>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintslight</const></edit>
    <edit name="autohint" mode="assign"><bool>false</bool></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
    <edit name="lcdfilter" mode="assign"><const>lcdnone</const></edit>
    <edit name="embolden" mode="assign"><bool>false</bool></edit>
  </match>
</fontconfig>
)";

// The machine's fontconfig configuration with the rules above appended; the
// default configuration alone when they cannot be added.
FcConfig* PainterFontConfig() {
  FcConfig* config = FcConfigCreate();
  if (config != nullptr && FcConfigParseAndLoad(config, nullptr, FcTrue) &&
      FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kRenderingRules), FcTrue) &&
      FcConfigBuildFonts(config)) {
    return config;
  }
  if (config != nullptr) FcConfigDestroy(config);
  return nullptr;
}

cairo_font_options_t* FixedFontOptions() {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  return options;
}

PangoContext* MakeTextContext() {
  PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (FcConfig* config = PainterFontConfig()) {
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);  // takes its own reference
    FcConfigDestroy(config);
  }
  pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), kScreenDpi);
  PangoContext* context = pango_font_map_create_context(map);
  g_object_unref(map);  // the context keeps it
  cairo_font_options_t* options = FixedFontOptions();
  pango_cairo_context_set_font_options(context, options);  // copied
  cairo_font_options_destroy(options);
  pango_cairo_context_set_resolution(context, kScreenDpi);
  pango_context_set_base_dir(context, PANGO_DIRECTION_LTR);
  pango_context_set_language(context, pango_language_from_string("es"));
  return context;
}

}  // namespace

PangoContext* TextContext() {
  static PangoContext* const context = MakeTextContext();
  return context;
}

PangoFontDescription* DialogFont(const std::string& face, int points) {
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, face.empty() ? kSystemFace : face.c_str());
  pango_font_description_set_weight(font, PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(font, PANGO_STYLE_NORMAL);
  pango_font_description_set_absolute_size(font, layer::DialogFontPixelHeight(points) * PANGO_SCALE);
  return font;
}

}  // namespace painter
