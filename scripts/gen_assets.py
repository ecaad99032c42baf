#!/usr/bin/python3
"""Draws the game's pictures: the card atlas, the item icons, the running cow, the medal sheet and
the default heads.

Run with Debian's python3 (it has PIL): /usr/bin/python3 scripts/gen_assets.py [heads]
(with "heads", only the default heads are drawn).
Needs fonts-noto-color-emoji and fonts-noto-cjk. The output is committed; the build does not run this.

Every card kind and item kind is told apart by its symbol (an emoji glyph), never by colour alone;
item strengths are shown as one to three pips, and the medals carry their rank number.
"""

import json
import os
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))
ASSETS = os.path.join(ROOT, "assets", "GameRes", "UI")
EMOJI_FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
CJK_FONT = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
EMOJI_STRIKE = 109  # the font's only bitmap strike; other sizes are refused
SUPER = 4  # draw shapes at 4x and scale down for smooth edges

# Card kinds 1001..1020: (emoji, tile colour). 1001..1006 double as head and province icons, so
# they are friendly faces.
CARDS = [
    ("\U0001F436", (255, 214, 153)),  # dog
    ("\U0001F431", (255, 236, 179)),  # cat
    ("\U0001F430", (255, 205, 210)),  # rabbit
    ("\U0001F43C", (207, 216, 220)),  # panda
    ("\U0001F438", (200, 230, 201)),  # frog
    ("\U0001F435", (215, 204, 200)),  # monkey
    ("\U0001F427", (179, 229, 252)),  # penguin
    ("\U0001F98A", (255, 224, 178)),  # fox
    ("\U0001F43B", (239, 235, 233)),  # bear
    ("\U0001F42F", (255, 243, 224)),  # tiger
    ("\U0001F437", (248, 187, 208)),  # pig
    ("\U0001F414", (255, 249, 196)),  # chicken
    ("\U0001F428", (224, 224, 224)),  # koala
    ("\U0001F981", (255, 236, 179)),  # lion
    ("\U0001F419", (225, 190, 231)),  # octopus
    ("\U0001F984", (237, 231, 246)),  # unicorn
    ("\U0001F422", (220, 237, 200)),  # turtle
    ("\U0001F989", (215, 204, 200)),  # owl
    ("\U0001F433", (178, 235, 242)),  # whale
    ("\U0001F98B", (197, 202, 233)),  # butterfly
]

# Item kinds by id range: (emoji, badge colour).
ITEM_KINDS = [
    (range(1, 4), "\U0001F381", (239, 83, 80)),     # warmth: a gift of cards
    (range(4, 7), "\u2601", (120, 144, 156)),       # fog: a cloud over the hand
    (range(7, 10), "\U0001F590", (102, 187, 106)),  # a bigger hand
    (range(10, 13), "\U0001F6E1", (66, 165, 245)),  # immunity: a shield
    (range(13, 16), "\u26A1", (171, 71, 188)),      # paralysis: a lightning bolt
    (range(16, 17), "\u2600", (38, 166, 154)),      # sunshine
    (range(17, 20), "\U0001F42E", (141, 110, 99)),  # cows
]

# Default heads for players without a picture, chosen by uid: animal faces that are no card kind
# (a head must not be mistaken for a card on the board), each on its own colour.
HEADS = [
    ("\U0001F439", (255, 183, 77)),   # hamster
    ("\U0001F42D", (144, 202, 249)),  # mouse
    ("\U0001F43A", (178, 223, 219)),  # wolf
    ("\U0001F99D", (206, 147, 216)),  # raccoon
    ("\U0001F434", (255, 171, 145)),  # horse
    ("\U0001F432", (197, 225, 165)),  # dragon
    ("\U0001F417", (255, 224, 130)),  # boar
    ("\U0001F994", (159, 168, 218)),  # hedgehog
]
HEAD_SIZE = 168

CARD_W, CARD_H = 160, 176
ATLAS_COLUMNS = 5
ITEM_SIZE = 160


def emoji(char, size):
    """The colour glyph scaled to fit a size x size square, centred, on transparency."""
    font = ImageFont.truetype(EMOJI_FONT, EMOJI_STRIKE)
    canvas = Image.new("RGBA", (160, 160), (0, 0, 0, 0))
    ImageDraw.Draw(canvas).text((0, 0), char, font=font, embedded_color=True)
    box = canvas.getbbox()
    if box is None:
        sys.exit("the emoji font has no glyph for U+%04X" % ord(char))
    glyph = canvas.crop(box)
    scale = size / max(glyph.width, glyph.height)
    glyph = glyph.resize((max(1, round(glyph.width * scale)), max(1, round(glyph.height * scale))), Image.LANCZOS)
    out = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    out.alpha_composite(glyph, ((size - glyph.width) // 2, (size - glyph.height) // 2))
    return out


def darker(colour, factor=0.62):
    return tuple(int(c * factor) for c in colour)


def shadowed(shape, offset=(0, 6), blur=6, alpha=90):
    """The shape with a soft drop shadow below it (same size; the shape keeps its place)."""
    shadow = Image.new("RGBA", shape.size, (0, 0, 0, 0))
    shadow.paste((40, 30, 20, alpha), offset, shape.getchannel("A"))
    shadow = shadow.filter(ImageFilter.GaussianBlur(blur))
    shadow.alpha_composite(shape)
    return shadow


def rounded_tile(width, height, face, rim, radius, rim_width):
    big = Image.new("RGBA", (width * SUPER, height * SUPER), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    inset = 8 * SUPER
    d.rounded_rectangle([inset, inset, big.width - inset, big.height - inset - 4 * SUPER], radius * SUPER, fill=rim)
    w = rim_width * SUPER
    d.rounded_rectangle([inset + w, inset + w, big.width - inset - w, big.height - inset - 4 * SUPER - w],
                        (radius - rim_width) * SUPER, fill=face)
    # A light band across the top gives the face a little depth.
    d.rounded_rectangle([inset + w, inset + w, big.width - inset - w, inset + w + 22 * SUPER],
                        (radius - rim_width) * SUPER, fill=tuple(min(255, c + 18) for c in face[:3]) + (255,))
    d.rectangle([inset + w, inset + w + 12 * SUPER, big.width - inset - w, inset + w + 22 * SUPER], fill=face)
    return big.resize((width, height), Image.LANCZOS)


def card_tile(char, colour):
    tile = rounded_tile(CARD_W, CARD_H, (255, 251, 240, 255), darker(colour, 0.9) + (255,), 26, 9)
    # A round patch of the kind's colour behind the symbol.
    patch = Image.new("RGBA", (CARD_W * SUPER, CARD_H * SUPER), (0, 0, 0, 0))
    r = 58 * SUPER
    cx, cy = CARD_W * SUPER // 2, (CARD_H * SUPER) // 2 - 2 * SUPER
    ImageDraw.Draw(patch).ellipse([cx - r, cy - r, cx + r, cy + r], fill=colour + (255,))
    tile.alpha_composite(patch.resize(tile.size, Image.LANCZOS))
    glyph = emoji(char, 104)
    tile.alpha_composite(glyph, ((CARD_W - 104) // 2, (CARD_H - 104) // 2 - 2))
    # An offset shadow below and right of the tile: on the board it falls on the cards of the layer
    # below, so the pile reads as a stack, with no second picture per card.
    return shadowed(tile, offset=(2, 6), blur=3, alpha=130)


def pips(level, colour):
    """One to three white pips with a dark rim, centred, for an item's strength."""
    size = ITEM_SIZE * SUPER
    layer = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    r, gap = 11 * SUPER, 30 * SUPER
    y = size - 30 * SUPER
    for i in range(level):
        x = size // 2 + (i - (level - 1) / 2) * gap
        d.ellipse([x - r, y - r, x + r, y + r], fill=(255, 255, 255, 255), outline=darker(colour, 0.45) + (255,),
                  width=4 * SUPER)
    return layer.resize((ITEM_SIZE, ITEM_SIZE), Image.LANCZOS)


def item_icon(char, colour, level):
    size = ITEM_SIZE * SUPER
    badge = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(badge)
    m = 8 * SUPER
    d.ellipse([m, m, size - m, size - m - 4 * SUPER], fill=darker(colour) + (255,))
    m2 = 16 * SUPER
    d.ellipse([m2, m2, size - m2, size - m2 - 4 * SUPER], fill=colour + (255,))
    d.ellipse([m2 + 10 * SUPER, m2 + 6 * SUPER, size - m2 - 10 * SUPER, size // 2],
              fill=tuple(min(255, c + 40) for c in colour) + (110,))
    icon = badge.resize((ITEM_SIZE, ITEM_SIZE), Image.LANCZOS)
    glyph = emoji(char, 88)
    icon.alpha_composite(glyph, ((ITEM_SIZE - 88) // 2, 22 if level else 34))
    if level:
        icon.alpha_composite(pips(level, colour))
    return shadowed(icon, offset=(0, 4), blur=4, alpha=90)


def write_sheet(name, folder, pictures, columns, cell):
    """Packs pictures (name -> image) into folder/name.png with folder/name.sheet.json."""
    rows = (len(pictures) + columns - 1) // columns
    atlas = Image.new("RGBA", (columns * cell[0], rows * cell[1]), (0, 0, 0, 0))
    sprites = []
    for index, (sprite_name, picture) in enumerate(pictures):
        x, y = (index % columns) * cell[0], (index // columns) * cell[1]
        atlas.alpha_composite(picture, (x, y))
        sprites.append({"name": sprite_name, "rect": [x, y, picture.width, picture.height]})
    os.makedirs(folder, exist_ok=True)
    atlas.save(os.path.join(folder, name + ".png"), optimize=True)
    with open(os.path.join(folder, name + ".sheet.json"), "w", encoding="utf-8") as out:
        json.dump({"texture": name + ".png", "sprites": sprites}, out, indent=1)
        out.write("\n")


def medal(char):
    size = 200
    picture = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    picture.alpha_composite(emoji(char, 180), (10, 10))
    return shadowed(picture, offset=(0, 5), blur=5, alpha=70)


def no_medal():
    """An empty, dashed medal outline: no medal yet."""
    size = 200 * SUPER
    big = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    grey = (158, 158, 158, 255)
    # Ribbon.
    d.polygon([(70 * SUPER, 10 * SUPER), (100 * SUPER, 10 * SUPER), (112 * SUPER, 80 * SUPER), (82 * SUPER, 80 * SUPER)],
              fill=(189, 189, 189, 255))
    d.polygon([(130 * SUPER, 10 * SUPER), (100 * SUPER, 10 * SUPER), (88 * SUPER, 80 * SUPER), (118 * SUPER, 80 * SUPER)],
              fill=(224, 224, 224, 255))
    # Dashed ring.
    cx, cy, r = 100 * SUPER, 122 * SUPER, 62 * SUPER
    d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=(245, 245, 245, 255))
    for start in range(0, 360, 30):
        d.arc([cx - r, cy - r, cx + r, cy + r], start, start + 18, fill=grey, width=9 * SUPER)
    font = ImageFont.truetype(CJK_FONT, 70 * SUPER, index=2)
    d.text((cx, cy + 2 * SUPER), "?", font=font, fill=grey, anchor="mm")
    return big.resize((200, 200), Image.LANCZOS)


# --- The game's look: one palette, rounded panels and buttons (docs/UI_LOOK.md) ---------------------

LOOK_DIR = os.path.join(ASSETS, "Look")
PALETTE = {
    "Cream": (255, 244, 224),    # screen background
    "Paper": (255, 251, 243),    # panel face
    "Rim": (232, 196, 142),      # panel rim
    "Sand": (245, 230, 204),     # inset areas: text boxes, bar tracks
    "Ink": (90, 46, 12),         # main text
    "InkSoft": (138, 106, 74),   # secondary text
    "Orange": (240, 138, 58),    # primary action
    "Leaf": (93, 179, 93),       # going on: agree, log in
    "Pebble": (200, 181, 156),   # secondary action: cancel, exit
    "Berry": (229, 83, 61),      # close
}


def shade(colour, factor):
    return tuple(max(0, min(255, int(c * factor))) for c in colour[:3])


def look_button(face, size=160, radius=52, lip=12):
    """A rounded button face with a darker lip below it and a light band on top."""
    big = Image.new("RGBA", (size * SUPER, size * SUPER), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    s = SUPER
    d.rounded_rectangle([0, 0, big.width - 1, big.height - 1], radius * s, fill=shade(face, 0.72) + (255,))
    d.rounded_rectangle([0, 0, big.width - 1, big.height - 1 - lip * s], radius * s, fill=face + (255,))
    d.rounded_rectangle([10 * s, 8 * s, big.width - 10 * s, 46 * s], (radius - 14) * s,
                        fill=shade(face, 1.12) + (255,))
    d.rectangle([10 * s, 30 * s, big.width - 10 * s, 46 * s], fill=face + (255,))
    return big.resize((size, size), Image.LANCZOS)


def look_panel(face, rim, size=192, radius=60, rim_width=8):
    big = Image.new("RGBA", (size * SUPER, size * SUPER), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    s = SUPER
    d.rounded_rectangle([0, 0, big.width - 1, big.height - 1], radius * s, fill=rim + (255,))
    w = rim_width * s
    d.rounded_rectangle([w, w, big.width - 1 - w, big.height - 1 - w], (radius - rim_width) * s, fill=face + (255,))
    return big.resize((size, size), Image.LANCZOS)


def look_bar(face, width=96, height=48):
    big = Image.new("RGBA", (width * SUPER, height * SUPER), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    s = SUPER
    d.rounded_rectangle([0, 0, big.width - 1, big.height - 1], height // 2 * s, fill=face + (255,))
    d.rounded_rectangle([6 * s, 5 * s, big.width - 6 * s, 18 * s], 7 * s, fill=shade(face, 1.1) + (255,))
    return big.resize((width, height), Image.LANCZOS)


def look_close(size=112):
    big = Image.new("RGBA", (size * SUPER, size * SUPER), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    s, berry = SUPER, PALETTE["Berry"]
    d.ellipse([0, 0, big.width - 1, big.height - 1], fill=(255, 255, 255, 255))
    d.ellipse([7 * s, 7 * s, big.width - 7 * s, big.height - 7 * s], fill=shade(berry, 0.75) + (255,))
    d.ellipse([7 * s, 7 * s, big.width - 7 * s, big.height - 15 * s], fill=berry + (255,))
    c, r = size * s // 2, 22 * s
    for a, b in (((c - r, c - r - 4 * s), (c + r, c + r - 4 * s)), ((c - r, c + r - 4 * s), (c + r, c - r - 4 * s))):
        d.line([a, b], fill=(255, 255, 255, 255), width=11 * s)
    return big.resize((size, size), Image.LANCZOS)


def look_knob(size=96):
    """The knob of a switch: a white disc with a rim, lit from above, on a soft shadow."""
    big = Image.new("RGBA", (size * SUPER, size * SUPER), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    s, pad = SUPER, 8
    d.ellipse([pad * s, pad * s, big.width - pad * s, big.height - pad * s], fill=PALETTE["Rim"] + (255,))
    d.ellipse([(pad + 5) * s, (pad + 5) * s, big.width - (pad + 5) * s, big.height - (pad + 5) * s],
              fill=(255, 255, 255, 255))
    d.ellipse([(pad + 14) * s, (pad + 10) * s, big.width - (pad + 14) * s, big.height // 2],
              fill=(255, 255, 255, 255))
    knob = big.resize((size, size), Image.LANCZOS)
    return shadowed(knob, offset=(0, 3), blur=3, alpha=70)


def look_logo():
    """The game's name, bold orange letters with a white rim and a soft shadow."""
    font = ImageFont.truetype(CJK_FONT, 200, index=2)
    text = "Brisko"
    box = ImageDraw.Draw(Image.new("RGBA", (1, 1))).textbbox((0, 0), text, font=font, stroke_width=18)
    w, h = box[2] - box[0] + 40, box[3] - box[1] + 40
    logo = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    ImageDraw.Draw(logo).text((20 - box[0], 20 - box[1]), text, font=font, fill=PALETTE["Orange"] + (255,),
                              stroke_width=18, stroke_fill=(255, 255, 255, 255))
    return shadowed(logo, offset=(0, 10), blur=8, alpha=90)


def look_background(width=540, height=960):
    """A warm gradient with faint card faces scattered over it, for the login screen."""
    bg = Image.new("RGBA", (width, height))
    top, bottom = (255, 222, 173), PALETTE["Cream"]
    for y in range(height):
        t = y / (height - 1)
        row = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,)
        ImageDraw.Draw(bg).line([(0, y), (width, y)], fill=row)
    step = 120
    for row, y in enumerate(range(-40, height + step, step)):
        for col, x in enumerate(range(-60 + (row % 2) * step // 2, width + step, step)):
            char, colour = CARDS[(row * 7 + col * 3) % len(CARDS)]
            glyph = emoji(char, 56).rotate(((row + col) % 5 - 2) * 8, resample=Image.BICUBIC, expand=True)
            faint = glyph.copy()
            faint.putalpha(glyph.getchannel("A").point(lambda a: a * 22 // 100))
            bg.alpha_composite(faint, (x, y))
    return bg


def draw_ui_look():
    os.makedirs(LOOK_DIR, exist_ok=True)
    pictures = {
        "Panel": look_panel(PALETTE["Paper"], PALETTE["Rim"]),
        "Inset": look_panel(PALETTE["Sand"], shade(PALETTE["Sand"], 0.93), size=96, radius=28, rim_width=3),
        "ButtonOrange": look_button(PALETTE["Orange"]),
        "ButtonLeaf": look_button(PALETTE["Leaf"]),
        "ButtonPebble": look_button(PALETTE["Pebble"]),
        "ButtonPaper": look_button((255, 255, 255)),
        "BarTrack": look_bar(PALETTE["Sand"]),
        "BarFill": look_bar(PALETTE["Orange"]),
        "Knob": look_knob(),
        "Close": look_close(),
        "Logo": look_logo(),
        "LoginBackground": look_background(),
    }
    for name, picture in pictures.items():
        picture.save(os.path.join(LOOK_DIR, name + ".png"), optimize=True)


# --- Menu pictures: icons and badges of the main menu and its screens -------------------------------

MENU_DIR = os.path.join(ASSETS, "Menu")
MENU_ICONS = {
    "IconVigor": "\u26A1",          # vigor
    "IconSetting": "\u2699",        # settings
    "IconRank": "\U0001F3C6",       # ranking
    "IconShare": "\U0001F4E3",      # share
    "IconVideo": "\U0001F3AC",      # watch a video
    "IconGift": "\U0001F381",       # vigor without a video
    "IconStart": "\U0001F3AE",      # matchmaking
    "IconCreate": "\U0001F3E0",     # create a room
    "IconJoin": "\U0001F6AA",       # join a room
    "IconSolo": "\U0001F3AF",       # solo challenge
    "IconHell": "\U0001F525",       # hell mode
    "IconMaster": "\U0001F451",     # master mode
    "IconGuide": "\U0001F4D6",      # tutorial
    "IconMusic": "\U0001F3B5",      # music switch
    "IconSound": "\U0001F514",      # sound-effect switch
    "IconMy": "\U0001F4CD",         # the player's own province
}


def menu_badge(size=128):
    """A white disc with a soft rim; tinted, it is a rank badge of any colour."""
    big = Image.new("RGBA", (size * SUPER, size * SUPER), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    s = SUPER
    d.ellipse([0, 0, big.width - 1, big.height - 1], fill=(214, 214, 214, 255))
    d.ellipse([6 * s, 6 * s, big.width - 6 * s, big.height - 10 * s], fill=(255, 255, 255, 255))
    d.ellipse([22 * s, 14 * s, big.width - 22 * s, 52 * s], fill=(255, 255, 255, 255))
    return shadowed(big.resize((size, size), Image.LANCZOS), offset=(0, 3), blur=3, alpha=60)


def menu_background(width=540, height=960):
    """A calm warm gradient with a few faint cards, quieter than the login screen's."""
    bg = Image.new("RGBA", (width, height))
    top, bottom = (255, 231, 196), PALETTE["Cream"]
    for y in range(height):
        t = y / (height - 1)
        row = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,)
        ImageDraw.Draw(bg).line([(0, y), (width, y)], fill=row)
    step = 180
    for row, y in enumerate(range(-30, height + step, step)):
        for col, x in enumerate(range(-40 + (row % 2) * step // 2, width + step, step)):
            char, _ = CARDS[(row * 5 + col * 2) % len(CARDS)]
            glyph = emoji(char, 48).rotate(((row + col) % 5 - 2) * 10, resample=Image.BICUBIC, expand=True)
            faint = glyph.copy()
            faint.putalpha(glyph.getchannel("A").point(lambda a: a * 14 // 100))
            bg.alpha_composite(faint, (x, y))
    return bg


def draw_menu_look():
    os.makedirs(MENU_DIR, exist_ok=True)
    for name, char in MENU_ICONS.items():
        emoji(char, 96).save(os.path.join(MENU_DIR, name + ".png"), optimize=True)
    menu_badge().save(os.path.join(MENU_DIR, "Badge.png"), optimize=True)
    # A list row: a small-radius panel, so short rows keep round ends (slice 28).
    look_panel(PALETTE["Paper"], PALETTE["Rim"], size=96, radius=26, rim_width=3).save(
        os.path.join(MENU_DIR, "Row.png"), optimize=True)
    menu_background().save(os.path.join(MENU_DIR, "MenuBackground.png"), optimize=True)


# --- The battle screen: board, card shadow and cover, slots, banners, badges -------------------------

BATTLE_DIR = os.path.join(ASSETS, "Battle")


def tile_shape(fill):
    """The face of a card tile (the card atlas's rounded tile) filled with one colour."""
    big = Image.new("RGBA", (CARD_W * SUPER, CARD_H * SUPER), (0, 0, 0, 0))
    inset = 8 * SUPER
    ImageDraw.Draw(big).rounded_rectangle([inset, inset, big.width - inset, big.height - inset - 4 * SUPER],
                                          26 * SUPER, fill=fill)
    return big.resize((CARD_W, CARD_H), Image.LANCZOS)


def round_badge(size, face, rim, char=None, glyph_size=None):
    big = Image.new("RGBA", (size * SUPER, size * SUPER), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    d.ellipse([0, 0, big.width - 1, big.height - 1], fill=rim + (255,))
    w = max(3, size // 14) * SUPER
    d.ellipse([w, w, big.width - 1 - w, big.height - 1 - w], fill=face + (255,))
    badge = big.resize((size, size), Image.LANCZOS)
    if char:
        g = glyph_size or int(size * 0.6)
        badge.alpha_composite(emoji(char, g), ((size - g) // 2, (size - g) // 2))
    return badge


def translucent(picture, alpha):
    out = picture.copy()
    out.putalpha(picture.getchannel("A").point(lambda a: a * alpha // 255))
    return out


def invite_badge(size=96):
    big = Image.new("RGBA", (size * SUPER, size * SUPER), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    s, ink = SUPER, PALETTE["InkSoft"] + (255,)
    d.ellipse([0, 0, big.width - 1, big.height - 1], fill=PALETTE["Sand"] + (255,))
    for start in range(0, 360, 30):
        d.arc([3 * s, 3 * s, big.width - 3 * s, big.height - 3 * s], start, start + 18, fill=ink, width=5 * s)
    c, r = size * s // 2, 22 * s
    d.line([(c - r, c), (c + r, c)], fill=ink, width=9 * s)
    d.line([(c, c - r), (c, c + r)], fill=ink, width=9 * s)
    return big.resize((size, size), Image.LANCZOS)


def banner(width=760, height=220):
    """A ribbon with folded ends for the out and victory banner. The forks at its ends are painted, not
    cut out: through a cut the board's cards would show and the tail would read as lying beneath them."""
    s = SUPER
    big = Image.new("RGBA", (width * s, height * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    berry, dark, fork = PALETTE["Berry"], shade(PALETTE["Berry"], 0.7), shade(PALETTE["Berry"], 0.5)
    tail = 90 * s
    top, bottom, middle = 50 * s, big.height - 20 * s, big.height // 2 + 15 * s
    for x0, x1 in ((0, tail + 40 * s), (big.width - tail - 40 * s, big.width)):
        d.rectangle([x0, top, x1, bottom], fill=dark + (255,))
        outer = x0 if x0 == 0 else x1
        inward = 34 * s if x0 == 0 else -34 * s
        d.polygon([(outer, top), (outer + inward, middle), (outer, bottom)], fill=fork + (255,))
    d.rounded_rectangle([tail, 20 * s, big.width - tail, big.height - 50 * s], 30 * s, fill=berry + (255,))
    d.rounded_rectangle([tail + 14 * s, 32 * s, big.width - tail - 14 * s, 70 * s], 16 * s,
                        fill=shade(berry, 1.15) + (255,))
    return shadowed(big.resize((width, height), Image.LANCZOS), offset=(0, 8), blur=6, alpha=90)


def draw_battle():
    os.makedirs(BATTLE_DIR, exist_ok=True)
    pictures = {
        # Over a covered card: the card still shows, dimmed, and cannot be taken.
        "CardCovered": tile_shape((34, 22, 12, 150)),
        "BoardBack": look_panel((236, 222, 194), (214, 184, 138), size=192, radius=60, rim_width=8),
        "HandFrame": look_panel((255, 251, 243), PALETTE["Orange"], size=96, radius=28, rim_width=6),
        "SlotBack": look_panel(PALETTE["Paper"], PALETTE["Rim"], size=96, radius=28, rim_width=5),
        "StateBadge": round_badge(64, (120, 120, 120), (255, 255, 255), "\u23F3", 40),
        "Invite": invite_badge(),
        "ScoreBadge": round_badge(48, (255, 213, 79), (255, 255, 255), "\u2B50", 30),
        "Fog": translucent(look_panel((176, 190, 197), (144, 164, 174), size=96, radius=28, rim_width=5), 235),
        "Paralysis": translucent(look_panel((206, 147, 216), (142, 36, 170), size=96, radius=28, rim_width=5), 235),
        "TipBack": translucent(look_panel((62, 39, 20), (62, 39, 20), size=96, radius=40, rim_width=2), 215),
        "Banner": banner(),
        "StartBack": round_badge(300, PALETTE["Orange"], (255, 255, 255)),
        "Finger": emoji("\U0001F447", 110),  # points down at what a hint is about
        "RankFirst": round_badge(110, (255, 202, 40), (255, 143, 0)),
        "Rank": round_badge(110, PALETTE["Pebble"], (255, 255, 255)),
        "FirstIcon": emoji("\U0001F451", 96),
        "ItemSlot": round_badge(140, PALETTE["Sand"], PALETTE["Rim"]),
    }
    for name, picture in pictures.items():
        picture.save(os.path.join(BATTLE_DIR, name + ".png"), optimize=True)


COW_FRAME = 256
# One stride in four frames: how far the hooves swing (a shear of the legs, + forward), how high the
# body rides, and how far it rocks (degrees, + head down). The cow faces left.
COW_STRIDE = [(0.45, 0, 3), (0.0, -10, 0), (-0.45, 0, -3), (0.0, -5, 0)]


def cow_frame(glyph, swing, lift, rock):
    """One running frame: fore and hind legs swung apart by shears about the hips, the body lifted
    and rocked."""
    legs_top = int(glyph.height * 0.74)
    half = glyph.width // 2
    cow = Image.new("RGBA", glyph.size, (0, 0, 0, 0))
    for x0, x1, k in ((0, half, swing), (half, glyph.width, -swing)):
        legs = glyph.crop((x0, legs_top, x1, glyph.height))
        # x_src = x + k * y: the hips stay, the hooves swing.
        legs = legs.transform(legs.size, Image.AFFINE, (1, k, 0, 0, 1, 0), Image.BICUBIC)
        cow.alpha_composite(legs, (x0, legs_top))
    cow.alpha_composite(glyph.crop((0, 0, glyph.width, legs_top)), (0, 0))
    cow = cow.rotate(rock, resample=Image.BICUBIC, center=(glyph.width // 2, glyph.height // 2))
    frame = Image.new("RGBA", (COW_FRAME, COW_FRAME), (0, 0, 0, 0))
    frame.alpha_composite(cow, ((COW_FRAME - glyph.width) // 2, (COW_FRAME - glyph.height) // 2 + 6 + lift))
    if swing != 0:
        # A puff of dust kicked up behind the hind hooves.
        d = ImageDraw.Draw(frame)
        x, y = COW_FRAME - 40, COW_FRAME - 34
        for dx, dy, r in ((0, 0, 13), (16, -8, 9), (26, 4, 7)):
            d.ellipse([x + dx - r, y + dy - r, x + dx + r, y + dy + r], fill=(196, 178, 150, 150))
    return shadowed(frame, offset=(0, 8), blur=6, alpha=70)


def draw_cows(folder):
    """The cow that runs over a board: a strip of four running frames, run_0 .. run_3."""
    glyph = emoji("\U0001F404", 224)
    frames = [("run_%d" % i, cow_frame(glyph, *step)) for i, step in enumerate(COW_STRIDE)]
    write_sheet("cow", folder, frames, len(frames), (COW_FRAME, COW_FRAME))


def draw_heads():
    """The default heads: round badges with a face, Head_1 .. Head_8 in one sheet."""
    heads = [("Head_%d" % (i + 1), round_badge(HEAD_SIZE, colour, darker(colour, 0.75), char, int(HEAD_SIZE * 0.62)))
             for i, (char, colour) in enumerate(HEADS)]
    write_sheet("UIHeads", os.path.join(ASSETS, "Heads"), heads, 4, (HEAD_SIZE, HEAD_SIZE))


def main():
    if sys.argv[1:] == ["heads"]:
        draw_heads()
        return
    cards = [("Pet_%d" % (1001 + i), card_tile(char, colour)) for i, (char, colour) in enumerate(CARDS)]
    write_sheet("UIPets", os.path.join(ASSETS, "Pets"), cards, ATLAS_COLUMNS, (CARD_W, CARD_H))

    items_dir = os.path.join(ASSETS, "Items")
    os.makedirs(items_dir, exist_ok=True)
    for ids, char, colour in ITEM_KINDS:
        for level, item_id in enumerate(ids, start=1):
            item_icon(char, colour, level if len(ids) > 1 else 0).save(
                os.path.join(items_dir, "Item_%d.png" % item_id), optimize=True)

    sprite_dir = os.path.join(ASSETS, "Sprite")
    os.makedirs(sprite_dir, exist_ok=True)
    draw_cows(sprite_dir)

    medals = [("GUI_4", medal("\U0001F947")), ("GUI_5", medal("\U0001F948")), ("GUI_6", medal("\U0001F949")),
              ("GUI_46", no_medal())]
    write_sheet("GUI", sprite_dir, medals, 4, (200, 200))

    draw_ui_look()
    draw_menu_look()
    draw_battle()
    draw_heads()


if __name__ == "__main__":
    main()
