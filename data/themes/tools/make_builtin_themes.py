#!/usr/bin/env python3
"""Writes the built-in theme files of data/themes/builtin from the colour lists below.

The first three themes are the program's own and are listed key by key. The others take
their colours from the public palettes of their colour schemes; the keys that have no
counterpart in a palette are derived by the same rules as the program's own themes
(fills and tints are an opaque colour with a lower alpha, in-between surfaces are mixes
of two palette colours).

After that, every text key is raised (moved toward white in a dark theme, black in a light
one, by the least step that does it) until it stands 4.5:1 from every background it is
drawn on, and the control outlines 3:1; primary, secondary and tertiary text keep that
order of prominence on every background. So the files are the one source and a rerun keeps
them.

Run from anywhere: python3 data/themes/tools/make_builtin_themes.py
With --check it writes nothing and fails when a file differs from what it would write.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "builtin")

KEYS = [
    # backgrounds
    ["BgPrimary", "BgSidebar", "BgSurface", "BgHover", "BgSelected", "BgOverlay", "BgSecondary",
     "BgElevated", "BgMuted", "BgGain", "BgLoss", "BgWarning", "BgDanger", "BgBackdrop"],
    # texts
    ["TextPrimary", "TextSecondary", "TextTertiary", "TextAccent", "TextPositive", "TextNegative",
     "TextWarning", "TextNeutral", "TextInverse"],
    # borders
    ["BorderSubtle", "BorderDefault", "BorderStrong", "BorderFocus"],
    # chart parts
    ["ChartGrid", "ChartAxis", "ChartCrosshair", "ChartCandleUp", "ChartCandleDown",
     "ChartAreaFillStart", "ChartAreaFillEnd", "ChartBaselinePositive", "ChartBaselineNegative"],
    # chart categories
    ["ChartCategoryCash", "ChartCategoryEquity", "ChartCategoryEtf", "ChartCategoryFixedIncome",
     "ChartCategoryOther"],
    # events
    ["EventDividend", "EventSplit", "EventEarnings", "EventNote", "EventFiling"],
    # brush
    ["BrushWindow", "BrushHandle", "BrushOverviewFill"],
]


def rgba(text):
    """'#rrggbb' or '#rrggbbaa' to a tuple of four ints."""
    h = text.lstrip("#")
    if len(h) == 6:
        h += "ff"
    return tuple(int(h[i:i + 2], 16) for i in range(0, 8, 2))


def hexa(c):
    return "#" + "".join(f"{v:02x}" for v in c)


def mix(a, b, t):
    """Opaque colour t of the way from a to b."""
    ca, cb = rgba(a), rgba(b)
    return hexa(tuple(round(ca[i] + (cb[i] - ca[i]) * t) for i in range(3)) + (255,))


def alpha(c, a):
    return rgba(c)[:3] + (a,)


# ---------------------------------------------------------------- the program's own themes

OWN = [
    ("one-dark-vek.toml", "One Dark Vek", "Dark", (14.0, 12.0, 18.0),
     "The program's own dark theme.",
     {
         "BgPrimary": "#1e1e1eff", "BgSidebar": "#252526ff", "BgSurface": "#2d2d30ff",
         "BgHover": "#37373aff", "BgSelected": "#414146ff", "BgOverlay": "#28282bff",
         "BgSecondary": "#222224ff", "BgElevated": "#343438ff", "BgMuted": "#323236ff",
         "BgGain": "#50c8781c", "BgLoss": "#f050501c", "BgWarning": "#f0be3c24",
         "BgDanger": "#f0505024", "BgBackdrop": "#000000a0",
         "TextPrimary": "#e4e4e4ff", "TextSecondary": "#969696ff", "TextTertiary": "#646464ff",
         "TextAccent": "#7696d2ff", "TextPositive": "#6eaa82ff", "TextNegative": "#d26e6eff",
         "TextWarning": "#d2af64ff", "TextNeutral": "#b4b4b9ff", "TextInverse": "#141416ff",
         "BorderSubtle": "#323236ff", "BorderDefault": "#3c3c41ff", "BorderStrong": "#505055ff",
         "BorderFocus": "#7696d2ff",
         "ChartGrid": "#2a2a2eff", "ChartAxis": "#6e6e76ff", "ChartCrosshair": "#a0a0a8ff",
         "ChartCandleUp": "#6eaa82ff", "ChartCandleDown": "#d26e6eff",
         "ChartAreaFillStart": "#7696d246", "ChartAreaFillEnd": "#7696d20a",
         "ChartBaselinePositive": "#6eaa8220", "ChartBaselineNegative": "#d26e6e20",
         "ChartCategoryCash": "#5c8cb4ff", "ChartCategoryEquity": "#6eaa82ff",
         "ChartCategoryEtf": "#7696d2ff", "ChartCategoryFixedIncome": "#c8965fff",
         "ChartCategoryOther": "#aa82beff",
         "EventDividend": "#c8965fff", "EventSplit": "#aa82beff", "EventEarnings": "#8c96dcff",
         "EventNote": "#d2af64ff", "EventFiling": "#5fafafff",
         "BrushWindow": "#ffffff0e", "BrushHandle": "#7696d2ff", "BrushOverviewFill": "#7696d228",
     },
     ["#7696d2ff", "#6eaa82ff", "#d26e6eff", "#c8aa64ff", "#aa82beff", "#dc965aff", "#6eb4b4ff",
      "#be82aaff"]),
    ("light-vek.toml", "Light Vek", "Light", (14.0, 12.0, 18.0),
     "The program's own light theme.",
     {
         "BgPrimary": "#fafafaff", "BgSidebar": "#f2f2f3ff", "BgSurface": "#ffffffff",
         "BgHover": "#e8e8ebff", "BgSelected": "#dadee6ff", "BgOverlay": "#f5f5f7ff",
         "BgSecondary": "#f6f6f8ff", "BgElevated": "#ffffffff", "BgMuted": "#ececeeff",
         "BgGain": "#148c3c16", "BgLoss": "#c8282816", "BgWarning": "#b4780020",
         "BgDanger": "#c8282820", "BgBackdrop": "#00000064",
         "TextPrimary": "#1e1e1eff", "TextSecondary": "#5a5a5fff", "TextTertiary": "#8c8c91ff",
         "TextAccent": "#4678c3ff", "TextPositive": "#3c8750ff", "TextNegative": "#c85050ff",
         "TextWarning": "#af8228ff", "TextNeutral": "#6e6e73ff", "TextInverse": "#ffffffff",
         "BorderSubtle": "#e6e6e8ff", "BorderDefault": "#d2d2d7ff", "BorderStrong": "#b4b4b9ff",
         "BorderFocus": "#4678c3ff",
         "ChartGrid": "#e8e8eaff", "ChartAxis": "#8c8c91ff", "ChartCrosshair": "#6e6e76ff",
         "ChartCandleUp": "#3c8750ff", "ChartCandleDown": "#c85050ff",
         "ChartAreaFillStart": "#4678c33c", "ChartAreaFillEnd": "#4678c308",
         "ChartBaselinePositive": "#3c87501c", "ChartBaselineNegative": "#c850501c",
         "ChartCategoryCash": "#4673a0ff", "ChartCategoryEquity": "#3c8750ff",
         "ChartCategoryEtf": "#4678c3ff", "ChartCategoryFixedIncome": "#be7337ff",
         "ChartCategoryOther": "#825ab4ff",
         "EventDividend": "#be7337ff", "EventSplit": "#825ab4ff", "EventEarnings": "#5f64c8ff",
         "EventNote": "#af8228ff", "EventFiling": "#238287ff",
         "BrushWindow": "#1e1e1e10", "BrushHandle": "#4678c3ff", "BrushOverviewFill": "#4678c31c",
     },
     ["#4678c3ff", "#3c8750ff", "#c85050ff", "#af8228ff", "#825ab4ff", "#be7337ff", "#328c8cff",
      "#af5087ff"]),
    ("high-contrast.toml", "High Contrast", "HighContrast", (15.0, 13.0, 20.0),
     "The program's own high-contrast theme.",
     {
         "BgPrimary": "#000000ff", "BgSidebar": "#0a0a0aff", "BgSurface": "#121212ff",
         "BgHover": "#232328ff", "BgSelected": "#003c78ff", "BgOverlay": "#0f0f12ff",
         "BgSecondary": "#080808ff", "BgElevated": "#161618ff", "BgMuted": "#1c1c20ff",
         "BgGain": "#00ff6428", "BgLoss": "#ff3c3c28", "BgWarning": "#ffdc0032",
         "BgDanger": "#ff3c3c32", "BgBackdrop": "#000000c8",
         "TextPrimary": "#ffffffff", "TextSecondary": "#dcdcdcff", "TextTertiary": "#b4b4b4ff",
         "TextAccent": "#50b4ffff", "TextPositive": "#00ff64ff", "TextNegative": "#ff3c3cff",
         "TextWarning": "#ffdc00ff", "TextNeutral": "#c8c8c8ff", "TextInverse": "#000000ff",
         "BorderSubtle": "#505050ff", "BorderDefault": "#8c8c8cff", "BorderStrong": "#c8c8c8ff",
         "BorderFocus": "#ffdc00ff",
         "ChartGrid": "#323232ff", "ChartAxis": "#c8c8c8ff", "ChartCrosshair": "#ffffffff",
         "ChartCandleUp": "#00ff64ff", "ChartCandleDown": "#ff3c3cff",
         "ChartAreaFillStart": "#50b4ff64", "ChartAreaFillEnd": "#50b4ff0f",
         "ChartBaselinePositive": "#00ff6430", "ChartBaselineNegative": "#ff3c3c30",
         "ChartCategoryCash": "#78c8ffff", "ChartCategoryEquity": "#00ff64ff",
         "ChartCategoryEtf": "#50b4ffff", "ChartCategoryFixedIncome": "#ffc828ff",
         "ChartCategoryOther": "#e68cffff",
         "EventDividend": "#ffc828ff", "EventSplit": "#e68cffff", "EventEarnings": "#96a0ffff",
         "EventNote": "#ffa500ff", "EventFiling": "#00e6dcff",
         "BrushWindow": "#ffffff16", "BrushHandle": "#ffdc00ff", "BrushOverviewFill": "#50b4ff37",
     },
     ["#50b4ffff", "#00ff64ff", "#ff3c3cff", "#ffdc00ff", "#c878ffff", "#ffa028ff", "#00f0f0ff",
      "#ff64c8ff"]),
]


# ---------------------------------------------------------------- themes from public palettes

def derived(kind, s):
    """The 49 keys from a scheme's named colours, by the rules of the program's own themes."""
    light = kind == "Light"
    fill = 0x16 if light else 0x1c
    tint = 0x20 if light else 0x24
    base = 0x1c if light else 0x20
    area = 0x3c if light else 0x46
    area_end = 0x08 if light else 0x0a
    overview = 0x1c if light else 0x28
    t = {
        "BgPrimary": s["bg"], "BgSidebar": s["sidebar"], "BgSurface": s["surface"],
        "BgHover": s["hover"], "BgSelected": s["selected"], "BgOverlay": s["overlay"],
        "BgSecondary": s["secondary"], "BgElevated": s["elevated"], "BgMuted": s["muted"],
        "BgGain": alpha(s["positive"], fill), "BgLoss": alpha(s["negative"], fill),
        "BgWarning": alpha(s["warning"], tint), "BgDanger": alpha(s["negative"], tint),
        "BgBackdrop": "#00000064" if light else "#000000a0",
        "TextPrimary": s["text"], "TextSecondary": s["text2"], "TextTertiary": s["text3"],
        "TextAccent": s["accent"], "TextPositive": s["positive"], "TextNegative": s["negative"],
        "TextWarning": s["warning"], "TextNeutral": s["neutral"], "TextInverse": s["inverse"],
        "BorderSubtle": s["border_subtle"], "BorderDefault": s["border"],
        "BorderStrong": s["border_strong"], "BorderFocus": s["focus"],
        "ChartGrid": s["grid"], "ChartAxis": s["axis"], "ChartCrosshair": s["crosshair"],
        "ChartCandleUp": s["positive"], "ChartCandleDown": s["negative"],
        "ChartAreaFillStart": alpha(s["accent"], area), "ChartAreaFillEnd": alpha(s["accent"], area_end),
        "ChartBaselinePositive": alpha(s["positive"], base),
        "ChartBaselineNegative": alpha(s["negative"], base),
        "ChartCategoryCash": s["cash"], "ChartCategoryEquity": s["positive"],
        "ChartCategoryEtf": s["accent"], "ChartCategoryFixedIncome": s["fixed_income"],
        "ChartCategoryOther": s["other"],
        "EventDividend": s["fixed_income"], "EventSplit": s["other"], "EventEarnings": s["earnings"],
        "EventNote": s["note"], "EventFiling": s["filing"],
        "BrushWindow": alpha(s["text"], 0x10) if light else "#ffffff0e",
        "BrushHandle": s["focus"], "BrushOverviewFill": alpha(s["accent"], overview),
    }
    return t


WHITE, BLACK = "#ffffff", "#000000"

# GitHub's Primer colour system, light and dark.
gh_light = dict(
    bg="#ffffff", sidebar="#f6f8fa", surface="#ffffff", hover="#eaeef2", selected="#ddf4ff",
    overlay="#ffffff", secondary="#f6f8fa", elevated="#ffffff", muted="#eaeef2",
    text="#1f2328", text2="#656d76", text3="#6e7781", accent="#0969da", positive="#1a7f37",
    negative="#d1242f", warning="#9a6700", neutral="#57606a", inverse="#ffffff",
    border_subtle="#d8dee4", border="#d0d7de", border_strong="#afb8c1", focus="#0969da",
    grid="#eaeef2", axis="#6e7781", crosshair="#57606a",
    cash="#218bff", fixed_income="#bc4c00", other="#8250df", earnings="#6639ba", note="#9a6700",
    filing="#1b7c83")
gh_light_palette = ["#0969da", "#1a7f37", "#d1242f", "#9a6700", "#8250df", "#bc4c00", "#1b7c83",
                    "#bf3989"]
gh_dark = dict(
    bg="#0d1117", sidebar="#010409", surface="#161b22", hover="#21262d", selected="#1f2d3f",
    overlay="#161b22", secondary="#0a0e13", elevated="#1c2128", muted="#1a1f26",
    text="#e6edf3", text2="#7d8590", text3="#6e7681", accent="#58a6ff", positive="#3fb950",
    negative="#f85149", warning="#d29922", neutral="#8b949e", inverse="#0d1117",
    border_subtle="#21262d", border="#30363d", border_strong="#484f58", focus="#1f6feb",
    grid="#161b22", axis="#6e7681", crosshair="#8b949e",
    cash="#79c0ff", fixed_income="#db6d28", other="#a371f7", earnings="#d2a8ff", note="#d29922",
    filing="#39c5cf")
gh_dark_palette = ["#58a6ff", "#3fb950", "#f85149", "#d29922", "#a371f7", "#db6d28", "#39c5cf",
                   "#db61a2"]

# Solarized: base03 … base3 and its eight accents.
S = dict(base03="#002b36", base02="#073642", base01="#586e75", base00="#657b83", base0="#839496",
         base1="#93a1a1", base2="#eee8d5", base3="#fdf6e3", yellow="#b58900", orange="#cb4b16",
         red="#dc322f", magenta="#d33682", violet="#6c71c4", blue="#268bd2", cyan="#2aa198",
         green="#859900")
sol_accents = dict(accent=S["blue"], positive=S["green"], negative=S["red"], warning=S["yellow"],
                   focus=S["blue"], cash=S["cyan"], fixed_income=S["orange"], other=S["magenta"],
                   earnings=S["violet"], note=S["yellow"], filing=S["cyan"])
sol_light = dict(
    bg=S["base3"], sidebar=S["base2"], surface=mix(S["base3"], WHITE, 0.4), hover=S["base2"],
    selected=mix(S["base2"], S["base1"], 0.25), overlay=mix(S["base3"], S["base2"], 0.5),
    secondary=mix(S["base3"], S["base2"], 0.3), elevated=mix(S["base3"], WHITE, 0.6),
    muted=S["base2"], text=S["base01"], text2=S["base00"], text3=S["base1"],
    neutral=S["base0"], inverse=S["base3"], border_subtle=S["base2"],
    border=mix(S["base2"], S["base1"], 0.35), border_strong=S["base1"], grid=S["base2"],
    axis=S["base1"], crosshair=S["base00"], **sol_accents)
sol_dark = dict(
    bg=S["base03"], sidebar=mix(S["base03"], BLACK, 0.25), surface=S["base02"],
    hover=mix(S["base02"], S["base01"], 0.3), selected=mix(S["base02"], S["blue"], 0.3),
    overlay=mix(S["base03"], S["base02"], 0.5), secondary=mix(S["base03"], BLACK, 0.12),
    elevated=mix(S["base02"], S["base01"], 0.15), muted=mix(S["base03"], S["base02"], 0.7),
    text=S["base1"], text2=S["base0"], text3=S["base01"], neutral=mix(S["base0"], S["base1"], 0.5),
    inverse=S["base03"], border_subtle=S["base02"], border=mix(S["base02"], S["base01"], 0.35),
    border_strong=S["base01"], grid=S["base02"], axis=S["base01"], crosshair=S["base0"],
    **sol_accents)
sol_palette = [S["blue"], S["green"], S["red"], S["yellow"], S["violet"], S["orange"], S["cyan"],
               S["magenta"]]

# Catppuccin, the Latte and Mocha flavours.
L = dict(pink="#ea76cb", mauve="#8839ef", red="#d20f39", peach="#fe640b", yellow="#df8e1d",
         green="#40a02b", teal="#179299", sapphire="#209fb5", blue="#1e66f5", lavender="#7287fd",
         text="#4c4f69", subtext0="#6c6f85", overlay2="#7c7f93", overlay1="#8c8fa1",
         surface2="#acb0be", surface1="#bcc0cc", surface0="#ccd0da", base="#eff1f5",
         mantle="#e6e9ef", crust="#dce0e8")
latte = dict(
    bg=L["base"], sidebar=L["mantle"], surface=mix(L["base"], WHITE, 0.5),
    hover=mix(L["base"], L["surface0"], 0.5), selected=L["surface0"],
    overlay=mix(L["base"], WHITE, 0.3), secondary=L["mantle"], elevated=mix(L["base"], WHITE, 0.7),
    muted=mix(L["mantle"], L["crust"], 0.5), text=L["text"], text2=L["subtext0"],
    text3=L["overlay1"], accent=L["blue"], positive=L["green"], negative=L["red"],
    warning=L["yellow"], neutral=L["overlay2"], inverse=L["base"], border_subtle=L["surface0"],
    border=L["surface1"], border_strong=L["surface2"], focus=L["lavender"], grid=L["crust"],
    axis=L["overlay1"], crosshair=L["overlay2"], cash=L["sapphire"], fixed_income=L["peach"],
    other=L["mauve"], earnings=L["lavender"], note=L["yellow"], filing=L["teal"])
latte_palette = [L["blue"], L["green"], L["red"], L["yellow"], L["mauve"], L["peach"], L["teal"],
                 L["pink"]]
M = dict(pink="#f5c2e7", mauve="#cba6f7", red="#f38ba8", peach="#fab387", yellow="#f9e2af",
         green="#a6e3a1", teal="#94e2d5", sapphire="#74c7ec", blue="#89b4fa", lavender="#b4befe",
         text="#cdd6f4", subtext1="#bac2de", subtext0="#a6adc8", overlay2="#9399b2",
         overlay1="#7f849c", overlay0="#6c7086", surface2="#585b70", surface1="#45475a",
         surface0="#313244", base="#1e1e2e", mantle="#181825", crust="#11111b")
mocha = dict(
    bg=M["base"], sidebar=M["mantle"], surface=M["surface0"], hover=M["surface1"],
    selected=mix(M["surface0"], M["blue"], 0.25), overlay=mix(M["base"], M["surface0"], 0.5),
    secondary=mix(M["base"], M["mantle"], 0.5), elevated=mix(M["surface0"], M["surface1"], 0.3),
    muted=mix(M["surface0"], M["base"], 0.2), text=M["text"], text2=M["subtext0"],
    text3=M["overlay0"], accent=M["blue"], positive=M["green"], negative=M["red"],
    warning=M["yellow"], neutral=M["subtext1"], inverse=M["crust"], border_subtle=M["surface0"],
    border=M["surface1"], border_strong=M["surface2"], focus=M["lavender"],
    grid=mix(M["base"], M["surface0"], 0.6), axis=M["overlay1"], crosshair=M["overlay2"],
    cash=M["sapphire"], fixed_income=M["peach"], other=M["mauve"], earnings=M["lavender"],
    note=M["yellow"], filing=M["teal"])
mocha_palette = [M["blue"], M["green"], M["red"], M["yellow"], M["mauve"], M["peach"], M["teal"],
                 M["pink"]]

# Rosé Pine, the Dawn and main variants.
D = dict(base="#faf4ed", surface="#fffaf3", overlay="#f2e9e1", muted="#9893a5", subtle="#797593",
         text="#575279", love="#b4637a", gold="#ea9d34", rose="#d7827e", pine="#286983",
         foam="#56949f", iris="#907aa9", hl_low="#f4ede8", hl_med="#dfdad9", hl_high="#cecacd")
dawn = dict(
    bg=D["base"], sidebar=D["overlay"], surface=D["surface"], hover=D["hl_low"],
    selected=D["hl_med"], overlay=D["surface"], secondary=D["hl_low"], elevated=D["surface"],
    muted=D["overlay"], text=D["text"], text2=D["subtle"], text3=D["muted"], accent=D["iris"],
    positive=D["pine"], negative=D["love"], warning=D["gold"], neutral=D["subtle"],
    inverse=D["base"], border_subtle=D["hl_med"], border=D["hl_high"], border_strong=D["muted"],
    focus=D["iris"], grid=D["hl_med"], axis=D["muted"], crosshair=D["subtle"], cash=D["foam"],
    fixed_income=D["gold"], other=D["rose"], earnings=D["iris"], note=D["gold"], filing=D["foam"])
dawn_palette = [D["pine"], D["foam"], D["love"], D["gold"], D["iris"], D["rose"], D["subtle"],
                mix(D["love"], D["iris"], 0.5)]
R = dict(base="#191724", surface="#1f1d2e", overlay="#26233a", muted="#6e6a86", subtle="#908caa",
         text="#e0def4", love="#eb6f92", gold="#f6c177", rose="#ebbcba", pine="#31748f",
         foam="#9ccfd8", iris="#c4a7e7", hl_low="#21202e", hl_med="#403d52", hl_high="#524f67")
rose_pine = dict(
    bg=R["base"], sidebar=mix(R["base"], BLACK, 0.15), surface=R["surface"],
    hover=mix(R["overlay"], R["hl_med"], 0.5), selected=R["hl_med"], overlay=R["overlay"],
    secondary=R["hl_low"], elevated=R["overlay"], muted=mix(R["surface"], R["overlay"], 0.5),
    text=R["text"], text2=R["subtle"], text3=R["muted"], accent=R["iris"], positive=R["foam"],
    negative=R["love"], warning=R["gold"], neutral=R["subtle"], inverse=R["base"],
    border_subtle=R["hl_low"], border=R["hl_med"], border_strong=R["hl_high"], focus=R["iris"],
    grid=R["hl_low"], axis=R["muted"], crosshair=R["subtle"], cash=R["pine"],
    fixed_income=R["gold"], other=R["rose"], earnings=R["iris"], note=R["gold"], filing=R["foam"])
rose_pine_palette = [R["iris"], R["foam"], R["love"], R["gold"], R["pine"], R["rose"], R["subtle"],
                     mix(R["love"], R["iris"], 0.5)]

# Gruvbox, light and dark (the bright accents of each, the neutral ones where a second tone helps).
GL = dict(bg0_h="#f9f5d7", bg0="#fbf1c7", bg0_s="#f2e5bc", bg1="#ebdbb2", bg2="#d5c4a1",
          bg3="#bdae93", fg="#3c3836", fg3="#665c54", fg4="#7c6f64", gray="#928374",
          red="#9d0006", green="#79740e", yellow="#b57614", blue="#076678", purple="#8f3f71",
          aqua="#427b58", orange="#af3a03", blue_n="#458588", aqua_n="#689d6a")
gruv_light = dict(
    bg=GL["bg0"], sidebar=GL["bg0_s"], surface=GL["bg0_h"], hover=GL["bg1"], selected=GL["bg2"],
    overlay=GL["bg0_h"], secondary=mix(GL["bg0"], GL["bg0_s"], 0.5), elevated=GL["bg0_h"],
    muted=GL["bg1"], text=GL["fg"], text2=GL["fg3"], text3=GL["gray"], accent=GL["blue"],
    positive=GL["green"], negative=GL["red"], warning=GL["yellow"], neutral=GL["fg4"],
    inverse=GL["bg0"], border_subtle=GL["bg1"], border=GL["bg2"], border_strong=GL["bg3"],
    focus=GL["blue_n"], grid=GL["bg1"], axis=GL["gray"], crosshair=GL["fg4"], cash=GL["aqua"],
    fixed_income=GL["orange"], other=GL["purple"], earnings=GL["blue_n"], note=GL["yellow"],
    filing=GL["aqua_n"])
gruv_light_palette = [GL["blue"], GL["green"], GL["red"], GL["yellow"], GL["purple"],
                      GL["orange"], GL["aqua"], GL["gray"]]
GD = dict(bg0_h="#1d2021", bg0="#282828", bg0_s="#32302f", bg1="#3c3836", bg2="#504945",
          bg3="#665c54", bg4="#7c6f64", fg="#ebdbb2", fg3="#bdae93", fg4="#a89984",
          gray="#928374", red="#fb4934", green="#b8bb26", yellow="#fabd2f", blue="#83a598",
          purple="#d3869b", aqua="#8ec07c", orange="#fe8019", blue_n="#458588", aqua_n="#689d6a")
gruv_dark = dict(
    bg=GD["bg0"], sidebar=GD["bg0_h"], surface=GD["bg0_s"], hover=GD["bg1"], selected=GD["bg2"],
    overlay=mix(GD["bg0"], GD["bg0_s"], 0.5), secondary=mix(GD["bg0"], GD["bg0_h"], 0.5),
    elevated=GD["bg1"], muted=mix(GD["bg0_s"], GD["bg1"], 0.5), text=GD["fg"], text2=GD["fg4"],
    text3=GD["bg4"], accent=GD["blue"], positive=GD["green"], negative=GD["red"],
    warning=GD["yellow"], neutral=GD["fg3"], inverse=GD["bg0_h"], border_subtle=GD["bg1"],
    border=GD["bg2"], border_strong=GD["bg3"], focus=GD["blue"],
    grid=mix(GD["bg0"], GD["bg1"], 0.6), axis=GD["gray"], crosshair=GD["fg4"], cash=GD["aqua"],
    fixed_income=GD["orange"], other=GD["purple"], earnings=GD["blue_n"], note=GD["yellow"],
    filing=GD["aqua_n"])
gruv_dark_palette = [GD["blue"], GD["green"], GD["red"], GD["yellow"], GD["purple"],
                     GD["orange"], GD["aqua"], GD["gray"]]

# Tokyo Night, the Day and Night styles (Storm's panel tones for the raised surfaces at night).
TD = dict(bg="#e1e2e7", bg_dark="#d0d5e3", bg_highlight="#c4c8da", fg="#3760bf",
          fg_dark="#6172b0", fg_gutter="#a8aecb", comment="#848cb5", dark3="#8990b3",
          dark5="#68709a", blue="#2e7de9", cyan="#007197", magenta="#9854f1", purple="#7847bd",
          orange="#b15c00", yellow="#8c6c3e", green="#587539", teal="#118c74", red="#f52a65",
          visual="#b7c1e3")
tokyo_day = dict(
    bg=TD["bg"], sidebar=TD["bg_dark"], surface=mix(TD["bg"], WHITE, 0.45),
    hover=mix(TD["bg"], TD["bg_highlight"], 0.5), selected=TD["visual"],
    overlay=mix(TD["bg"], WHITE, 0.3), secondary=mix(TD["bg"], TD["bg_dark"], 0.5),
    elevated=mix(TD["bg"], WHITE, 0.6), muted=mix(TD["bg"], TD["bg_dark"], 0.7), text=TD["fg"],
    text2=TD["fg_dark"], text3=TD["comment"], accent=TD["blue"], positive=TD["green"],
    negative=TD["red"], warning=TD["yellow"], neutral=TD["dark5"], inverse=TD["bg"],
    border_subtle=mix(TD["bg"], TD["fg_gutter"], 0.4), border=TD["fg_gutter"],
    border_strong=TD["dark3"], focus=TD["blue"], grid=mix(TD["bg"], TD["bg_highlight"], 0.6),
    axis=TD["comment"], crosshair=TD["dark5"], cash=TD["cyan"], fixed_income=TD["orange"],
    other=TD["magenta"], earnings=TD["purple"], note=TD["yellow"], filing=TD["teal"])
tokyo_day_palette = [TD["blue"], TD["green"], TD["red"], TD["yellow"], TD["magenta"],
                     TD["orange"], TD["cyan"], TD["teal"]]
TN = dict(bg="#1a1b26", bg_dark="#16161e", bg_highlight="#292e42", storm_bg="#24283b",
          storm_dark="#1f2335", visual="#283457", fg="#c0caf5", fg_dark="#a9b1d6",
          fg_gutter="#3b4261", comment="#565f89", dark3="#545c7e", dark5="#737aa2",
          blue="#7aa2f7", cyan="#7dcfff", magenta="#bb9af7", purple="#9d7cd8", orange="#ff9e64",
          yellow="#e0af68", green="#9ece6a", green1="#73daca", teal="#1abc9c", red="#f7768e")
tokyo_night = dict(
    bg=TN["bg"], sidebar=TN["bg_dark"], surface=TN["storm_dark"], hover=TN["bg_highlight"],
    selected=TN["visual"], overlay=mix(TN["bg"], TN["storm_bg"], 0.6), secondary=TN["bg_dark"],
    elevated=TN["storm_bg"], muted=mix(TN["bg"], TN["bg_highlight"], 0.3), text=TN["fg"],
    text2=TN["fg_dark"], text3=TN["comment"], accent=TN["blue"], positive=TN["green"],
    negative=TN["red"], warning=TN["yellow"], neutral=TN["dark5"], inverse=TN["bg_dark"],
    border_subtle=mix(TN["bg"], TN["fg_gutter"], 0.5), border=TN["fg_gutter"],
    border_strong=TN["dark3"], focus=TN["blue"], grid=mix(TN["bg"], TN["bg_highlight"], 0.7),
    axis=TN["dark5"], crosshair=TN["fg_dark"], cash=TN["cyan"], fixed_income=TN["orange"],
    other=TN["magenta"], earnings=TN["purple"], note=TN["yellow"], filing=TN["teal"])
tokyo_night_palette = [TN["blue"], TN["green"], TN["red"], TN["yellow"], TN["magenta"],
                       TN["orange"], TN["cyan"], TN["green1"]]

SIZES = (14.0, 12.0, 18.0)
PUBLIC = [
    ("github-light.toml", "GitHub Light", "Light", gh_light, gh_light_palette,
     "Colours from the public palette of GitHub's Primer colour system (light)."),
    ("solarized-light.toml", "Solarized Light", "Light", sol_light, sol_palette,
     "Colours from the public Solarized palette (light background)."),
    ("catppuccin-latte.toml", "Catppuccin Latte", "Light", latte, latte_palette,
     "Colours from the public Catppuccin palette, Latte flavour."),
    ("rose-pine-dawn.toml", "Rose Pine Dawn", "Light", dawn, dawn_palette,
     "Colours from the public Rosé Pine palette, Dawn variant."),
    ("gruvbox-light.toml", "Gruvbox Light", "Light", gruv_light, gruv_light_palette,
     "Colours from the public Gruvbox palette (light mode)."),
    ("tokyo-night-day.toml", "Tokyo Night Day", "Light", tokyo_day, tokyo_day_palette,
     "Colours from the public Tokyo Night palette, Day style."),
    ("github-dark.toml", "GitHub Dark", "Dark", gh_dark, gh_dark_palette,
     "Colours from the public palette of GitHub's Primer colour system (dark)."),
    ("solarized-dark.toml", "Solarized Dark", "Dark", sol_dark, sol_palette,
     "Colours from the public Solarized palette (dark background)."),
    ("catppuccin-mocha.toml", "Catppuccin Mocha", "Dark", mocha, mocha_palette,
     "Colours from the public Catppuccin palette, Mocha flavour."),
    ("rose-pine.toml", "Rose Pine", "Dark", rose_pine, rose_pine_palette,
     "Colours from the public Rosé Pine palette, main variant."),
    ("gruvbox-dark.toml", "Gruvbox Dark", "Dark", gruv_dark, gruv_dark_palette,
     "Colours from the public Gruvbox palette (dark mode)."),
    ("tokyo-night.toml", "Tokyo Night", "Dark", tokyo_night, tokyo_night_palette,
     "Colours from the public Tokyo Night palette, Night style."),
]


# ---------------------------------------------------------------- contrast

OPAQUE_BACKGROUNDS = ["BgPrimary", "BgSidebar", "BgSurface", "BgHover", "BgSelected", "BgOverlay",
                      "BgSecondary", "BgElevated", "BgMuted"]
READ_TEXTS = ["TextPrimary", "TextSecondary", "TextTertiary", "TextAccent", "TextPositive",
              "TextNegative", "TextWarning", "TextNeutral"]
# The tinted fills, laid over the page and the card, and the texts written on them.
TINTS = {"BgGain": ["TextPrimary", "TextPositive"], "BgLoss": ["TextPrimary", "TextNegative"],
         "BgDanger": ["TextPrimary", "TextNegative"], "BgWarning": ["TextPrimary", "TextWarning"]}
OUTLINES = ["BorderStrong", "BorderFocus"]
# A control keeps its outline while hovered, so the hover fill is one of its grounds; a
# selected option's fill meets the outline of the group it sits in.
OUTLINE_BACKGROUNDS = ["BgPrimary", "BgSidebar", "BgSurface", "BgHover", "BgSelected", "BgOverlay",
                       "BgSecondary", "BgElevated", "BgMuted"]
# The three text tones, the most prominent first: each stands out from every background at
# least as much as the next one, by a step on the page.
TONES = ["TextPrimary", "TextSecondary", "TextTertiary"]
TONE_STEP = 1.2


def over_either_way(top, under):
    """The two colours a painter's blend of top over under can give: it rounds each channel's
    exact mix down or up."""
    t, u = rgba(top), rgba(under)
    a = t[3] / 255
    exact = [t[i] * a + u[i] * (1 - a) for i in range(3)]
    return [hexa(tuple(math.floor(v) for v in exact) + (255,)),
            hexa(tuple(math.ceil(v) for v in exact) + (255,))]


def luminance(c):
    def channel(v):
        x = v / 255
        return x / 12.92 if x <= 0.03928 else ((x + 0.055) / 1.055) ** 2.4
    r, g, b, _ = rgba(c)
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def ratio(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def pairs(tokens):
    """(foreground key, background colour, least ratio) for every pair the contrast pass keeps."""
    out = []
    for text in READ_TEXTS:
        out += [(text, tokens[bg], 4.5) for bg in OPAQUE_BACKGROUNDS]
    for tint, texts in TINTS.items():
        for base in ("BgPrimary", "BgSurface"):
            for ground in over_either_way(tokens[tint], tokens[base]):
                out += [(text, ground, 4.5) for text in texts]
    out += [(line, tokens[bg], 3.0) for line in OUTLINES for bg in OUTLINE_BACKGROUNDS]
    return out


def raised(tokens, kind):
    """The tokens with each foreground moved toward white (dark) or black (light) just far
    enough to meet every pair it is part of."""
    target = BLACK if kind == "Light" else WHITE
    out = {k: hexa(rgba(v)) if isinstance(v, str) else hexa(v) for k, v in tokens.items()}
    # The tones go from the least prominent up, so each can keep a step above the next.
    for key in TONES[::-1] + [k for k in READ_TEXTS + OUTLINES if k not in TONES]:
        own = [(bg, least) for fg, bg, least in pairs(out) if fg == key]
        if key in TONES[:-1]:
            below = out[TONES[TONES.index(key) + 1]]
            own += [(out[bg], ratio(below, out[bg])) for bg in OPAQUE_BACKGROUNDS]
            page = out["BgPrimary"]
            own.append((page, ratio(below, page) * TONE_STEP))
        start = out[key]
        for step in range(0, 101):
            c = mix(start, target, step / 100)
            if all(ratio(c, bg) >= least for bg, least in own):
                out[key] = c
                break
        else:
            raise SystemExit(f"{key} cannot reach its contrast")
    # The inverse text sits on the accent (primary buttons, the chosen day); raising the
    # accent only widens that gap, so it is checked, not moved.
    if ratio(out["TextInverse"], out["TextAccent"]) < 4.5:
        raise SystemExit(f"TextInverse on TextAccent below 4.5:1 ({ratio(out['TextInverse'], out['TextAccent']):.2f})")
    return out


def colour_fields(c):
    r, g, b, a = rgba(c) if isinstance(c, str) else c
    return r, g, b, a


def text_of(name, kind, sizes, comment, tokens, palette):
    lines = [f"# {name}. {comment}", f'name = "{name}"', f'kind = "{kind}"', "", "[tokens]"]
    for i, group in enumerate(KEYS):
        if i:
            lines.append("")
        for key in group:
            r, g, b, a = colour_fields(tokens[key])
            lines.append(f"{key} = {{ Color = {{ r = {r}, g = {g}, b = {b}, a = {a} }} }}")
    assert len(palette) == 8, file
    for c in palette:
        r, g, b, a = colour_fields(c)
        lines += ["", "[[chart_palette]]", f"r = {r}", f"g = {g}", f"b = {b}", f"a = {a}"]
    base, small, large = sizes
    lines += ["", "[fonts]", 'ui = "Inter"', 'mono = "JetBrains Mono"', f"size_base = {base}",
              f"size_small = {small}", f"size_large = {large}", ""]
    return "\n".join(lines)


def themes():
    for file, name, kind, sizes, comment, tokens, palette in OWN:
        yield file, name, kind, sizes, comment, tokens, palette
    for file, name, kind, scheme, palette, comment in PUBLIC:
        yield file, name, kind, SIZES, comment, derived(kind, scheme), palette


def main():
    check = "--check" in sys.argv[1:]
    differ = []
    for file, name, kind, sizes, comment, tokens, palette in themes():
        assert len(tokens) == 49, file
        text = text_of(name, kind, sizes, comment, raised(tokens, kind), palette)
        path = os.path.join(OUT, file)
        if check:
            with open(path, encoding="utf-8", newline="\n") as f:
                if f.read() != text:
                    differ.append(file)
        else:
            with open(path, "w", encoding="utf-8", newline="\n") as f:
                f.write(text)
    if differ:
        print("differ from the generator: " + ", ".join(differ))
        sys.exit(1)


if __name__ == "__main__":
    main()
