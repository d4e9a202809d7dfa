"""The monster table, from the Monstrous Manual facts in monsters.csv.

The minion maker reads columns 2, 3, 4, 7, 8 and 12 as numbers or dice: they hold
the first value of the source's text (a range gives its first value, "3+3" hit
dice give 3), and the source's full text stays in a column of its own. Every
other column is the source's text.
"""
import math
import re

import source
from tables import write_table, picture

HEADER = ["Creature", "AC", "Hit Dice", "THAC0", "Movement", "Size", "No. of Attacks", "Damage",
          "Damage/Attack", "Special Attacks", "Special Defenses", "Magic Resistance", "Armor Class",
          "Hit Dice (Full)", "THAC0 (Full)", "Attacks (Full)", "Magic Resistance (Full)",
          "No. Appearing", "Intelligence", "Alignment", "Morale", "XP Value", "Frequency",
          "Climate/Terrain", "Picture", "Notes"]

# A line of our own for the monsters the first table described.
NOTES = {'Aarakocra': 'Bird-folk of high mountain aeries',
    'Ankheg': 'A burrowing insect that waits beneath fields',
    'Ape, Carnivorous': 'A large, aggressive ape with a taste for meat',
    'Basilisk': 'An eight-legged lizard whose gaze turns flesh to stone',
    'Bear, Black': 'A shy forest bear that fights when cornered',
    'Bear, Brown': 'A powerful bear of wild hills and forests',
    'Beetle, Fire': 'A beetle whose glands glow with a reddish light',
    'Beholder': 'A floating orb of many eyes and greater malice',
    'Black Pudding': 'A creeping black ooze that eats through almost anything',
    'Blink Dog': 'A clever dog that blinks from spot to spot',
    'Bugbear': 'A large, hairy goblinoid that moves in near silence',
    'Bulette': 'A land shark that bursts from the earth to feed',
    'Carrion Crawler': 'A many-legged scavenger with paralyzing tentacles',
    'Centaur': 'Half human, half horse, guardians of the woods',
    'Centipede, Giant': 'A foot-long centipede with a weak poison',
    'Chimera': 'Lion, goat and dragon heads on one winged body',
    'Cockatrice': 'A cock-lizard whose touch turns flesh to stone',
    'Crocodile': 'A patient river hunter that drags prey under',
    'Displacer Beast': 'A six-legged panther that is never where it seems',
    'Djinni': 'A genie of the air bound to old bargains',
    'Doppleganger': 'A shapeshifter that takes the form of those it meets',
    'Dragon, Black (Young)': 'A cruel dragon of swamps and sunken ruins',
    'Dragon, Blue (Young)': 'A vain dragon of deserts and dry coasts',
    'Dragon, Green (Young)': 'A scheming dragon of old forests',
    'Dragon, Red (Young)': 'The proudest and greediest of the evil dragons',
    'Dragon, White (Young)': 'A bestial dragon of ice and snow',
    'Dragon, Gold (Young)': 'A wise dragon that often walks in human form',
    'Dryad': 'A shy tree spirit bound to a single oak',
    'Dwarf': 'A stout folk of the mountains, miners and smiths',
    'Earth Elemental': 'A walking mass of stone called from the elemental plane',
    'Elf': 'A graceful folk of forests and long memory',
    'Ettercap': 'A spider-keeper that sets web traps in the woods',
    'Ettin': 'A two-headed giant with a club in each hand',
    'Fire Elemental': 'A roaring flame with a will, called from its plane',
    'Gargoyle': 'A winged stone-skinned brute that perches motionless',
    'Gelatinous Cube': 'A transparent cube that sweeps clean dungeon halls',
    'Ghast': 'A stronger kin of the ghoul whose stench sickens',
    'Ghoul': 'A flesh-eating undead whose touch paralyzes',
    'Giant, Cloud': 'A tall giant of mountain peaks and cloud castles',
    'Giant, Fire': 'A soot-dark giant of volcanic halls',
    'Giant, Frost': 'A pale giant of glaciers and arctic fortresses',
    'Giant, Hill': 'A dull, brutal giant of the foothills',
    'Giant, Stone': 'A grey-skinned giant at home among cliffs',
    'Gnoll': 'A hyena-headed raider that travels in packs',
    'Gnome': 'A small, clever folk fond of gems and jokes',
    'Goblin': 'A small, spiteful humanoid of caves and hills',
    'Golem, Flesh': 'A stitched body brought to life by magic',
    'Golem, Stone': 'A carved giant of stone that obeys its maker',
    'Gorgon': 'An iron-scaled bull whose breath turns flesh to stone',
    'Gray Ooze': 'A slimy puddle that eats through metal',
    'Green Slime': 'A dripping green growth that consumes flesh',
    'Griffon': 'An eagle-lion that hunts horses above all prey',
    'Halfling': 'A small, comfortable folk who love home and food',
    'Harpy': 'A vulture-woman who lures travelers with song',
    'Hell Hound': 'A red-eyed hound of the lower planes that breathes fire',
    'Hippogriff': 'A horse-eagle often tamed as a flying steed',
    'Hobgoblin': 'A disciplined goblinoid soldier',
    'Homunculous': 'A tiny winged servant made by a wizard',
    'Hydra, 5 Heads': 'A many-headed reptile; each head is a separate foe',
    'Imp': 'A tiny devil that serves evil spellcasters',
    'Invisible Stalker': 'An unseen hunter summoned to carry out a task',
    'Kobold': 'A small, scaly humanoid of tunnels and traps',
    'Lamia': 'A desert temptress with the body of a lion',
    'Lich': 'A wizard who traded death for undeath',
    'Lizard Man': 'A reptilian swamp dweller, primitive and fierce',
    'Lycanthrope, Werewolf': 'A cursed human who becomes a wolf by night',
    'Lycanthrope, Wererat': 'A cursed human who becomes a giant rat',
    'Manticore': 'A lion with bat wings and a spiked tail',
    'Medusa': 'A woman with snakes for hair whose gaze turns to stone',
    'Minotaur': 'A bull-headed giant that haunts labyrinths',
    'Mummy': 'An embalmed corpse animated to guard a tomb',
    'Naga, Guardian': 'A serpent with a human face that guards holy places',
    'Nightmare': 'A black steed of fire that carries evil riders',
    'Ogre': 'A large, greedy brute that preys on travelers',
    'Ogre Mage': 'A magic-using ogre that flies and turns invisible',
    'Orc': 'A brutish raider that hates elves and daylight',
    'Otyugh': 'A filth-eater that lurks in refuse pits',
    'Owlbear': 'A savage cross of owl and bear',
    'Pegasus': 'A winged horse that serves only the good',
    'Purple Worm': 'A vast burrowing worm that swallows prey whole',
    'Rakshasa': 'A tiger-headed fiend that wears other faces',
    'Rat, Giant': 'An oversized rat of sewers and cellars',
    'Roc': 'A bird so large it hunts elephants',
    'Rust Monster': 'A creature that devours iron and steel',
    'Salamander': 'A fiery snake-bodied being from the plane of fire',
    'Shadow': 'A living shadow that drains strength',
    'Shambling Mound': 'A walking heap of rotting plants',
    'Skeleton': 'Animated bones that obey a simple command',
    'Spectre': 'A restless spirit that drains life',
    'Spider, Giant': 'A huge hunting spider that waits in its web',
    'Stirge': 'A bird-like pest that drinks blood',
    'Tiger': 'A striped great cat of jungles and marshes',
    'Treant': 'A tree shepherd slow to anger and terrible when roused',
    'Troll': 'A lanky, rubbery brute that only fire and acid can end',
    'Umber Hulk': 'A tunneling beast whose eyes confuse the mind',
    'Unicorn': 'A white horse with a spiral horn, shy and fierce',
    'Vampire': 'An undead noble who feeds on the living',
    'Water Elemental': 'A surging wave with a will of its own',
    'Wight': 'A grave-haunting undead that drains life', "Will O' Wisp": 'A ghostly light that leads travelers to their deaths',
    'Wolf': 'A pack hunter of forests and plains',
    'Wolf, Dire': 'A larger and fiercer kin of the wolf',
    'Worg': 'An evil wolf that goblins ride to war',
    'Wraith': 'A bodiless undead shade that drains life',
    'Wyvern': 'A two-legged dragon kin with a poisoned tail',
    'Yeti': 'A white-furred beast of snowy peaks',
    'Zombie': 'A slow, shambling corpse that obeys its maker',
    'Zombie, Monster': 'The animated corpse of a giant or ogre'}

NUMBER = re.compile(r"[-+]?\d+(?:\.\d+)?")


def first_number(text):
    m = NUMBER.search(text.replace("½", "0.5").replace(",", ""))
    return float(m.group()) if m else None


def whole(value):
    return str(int(value)) if float(value).is_integer() else f"{value:g}"


def armor_class(text):
    m = re.match(r"\s*(?:Overall\s+)?(-?\d+)", text)
    return m.group(1) if m else "10"


def hit_dice(text):
    """Dice as a number: the leading value ("3+3" is 3, "½" is 0.5); hit points count
    as eighths of a die, since the minion maker gives 8 points per die."""
    t = text.replace("½", "0.5")
    n = first_number(t)
    if n is None:
        return 1.0, 1.0
    # Hit points alone ("1-2 hp", "1d8+76 hp"); "12+1-2 hit points" is 12 dice and some points.
    if (re.search(r"\bhp\b|hit points", t) and "HD" not in t
            and not re.match(r"\s*\d+\s*\+", t)):
        m = re.match(r"\s*\d+d\d+\+(\d+)", t)  # "1d8+76 hp": the fixed points
        points = float(m.group(1)) if m else n
        return round(points / 8, 3), round(points / 8, 3)
    plus = re.match(r"\s*\d+(?:\.\d+)?\s*\+\s*\d", t)
    return n, n + (0.5 if plus else 0)


def thac0(text, effective_hd):
    """The first value the source gives ("1 HD: 19; ..." gives 19); by the hit dice
    when it gives none."""
    t = text.split(";")[0]
    if ":" in t:
        t = t.split(":", 1)[1]
    n = first_number(t)
    if n is not None and 0 <= n <= 20:
        return whole(n)
    if effective_hd < 1:
        return "20"
    return str(max(1, 21 - 2 * math.ceil(effective_hd / 2)))


def attacks(text):
    n = first_number(text)
    return whole(n) if n is not None else "1"


COMMON_DICE = (4, 6, 8, 10, 12, 20)


def dice_of_range(low, high):
    """Dice for a damage range as the manuals write them: 2-8 is 2d4, 3-18 is 3d6,
    2-5 is 1d4+1, 5-8 is 1d4+4."""
    if high < low or low < 1:
        return None
    if high == low:
        return f"{low}d1"
    if high % low == 0 and high // low in COMMON_DICE:
        return f"{low}d{high // low}"
    sides, bonus = high - low + 1, low - 1
    return f"1d{sides}" + (f"+{bonus}" if bonus else "")


def damage(text):
    """Dice of the first attack; the source's text when it has no number."""
    t = text.replace("×", "x")
    first = re.split(r"/|;| or |,", t)[0]
    m = re.search(r"(\d+)\s*[dD]\s*(\d+)(?:\s*\+\s*(\d+))?", first)
    if m:
        return f"{m.group(1)}d{m.group(2)}" + (f"+{m.group(3)}" if m.group(3) else "")
    m = re.search(r"(\d+)\s*-\s*(\d+)", first)
    if m:
        dice = dice_of_range(int(m.group(1)), int(m.group(2)))
        if dice:
            return dice
    m = re.match(r"\s*(\d+)\b", first)
    if m and int(m.group(1)) > 0:
        return f"{m.group(1)}d1"
    return text.strip() or "Nil"


def magic_resistance(text):
    m = re.match(r"\s*(\d+)%", text)
    if not m or " to " in text:
        return "0"
    return m.group(1)


def unique_names(rows):
    names = []
    for r in rows:
        name = r["Name"].strip()
        if r["Variant"].strip():
            name = f"{name} ({r['Variant'].strip()})"
        names.append(name)
    seen = {}
    for i, name in enumerate(names):
        seen[name] = seen.get(name, 0) + 1
        if seen[name] > 1:
            names[i] = f"{name} {seen[name]}"
    return names


def write_all():
    source_rows = source.csv_rows("monsters.csv")
    rows = []
    for r, name in zip(source_rows, unique_names(source_rows)):
        hd, effective = hit_dice(r["HitDice"])
        note = NOTES.get(name, NOTES.get(r["Name"], "")) if not r["Variant"] else NOTES.get(name, "")
        rows.append([name, armor_class(r["ArmorClass"]), whole(hd), thac0(r["THAC0"], effective),
                     r["Movement"], r["Size"], attacks(r["NoOfAttacks"]), damage(r["DamagePerAttack"]),
                     r["DamagePerAttack"], r["SpecialAttacks"], r["SpecialDefenses"],
                     magic_resistance(r["MagicResistance"]), r["ArmorClass"], r["HitDice"], r["THAC0"],
                     r["NoOfAttacks"], r["MagicResistance"], r["NoAppearing"], r["Intelligence"],
                     r["Alignment"], r["Morale"], r["XPValue"], r["Frequency"], r["ClimateTerrain"],
                     picture(name), note])
    if len(rows) < 480:
        raise ValueError(f"only {len(rows)} monsters")
    write_table("Monsters.DAT", HEADER, rows)
