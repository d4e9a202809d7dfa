"""Abilities, class progressions, saving throws, proficiencies and spell points."""
import source
from tables import write_table, signed, ordinal

SCORES = range(1, 26)


def strength():
    # score: hit, damage, weight allowance, max press, open doors, bend bars %
    base = {1: (-5, -4, 1, 3, "1", 0), 2: (-3, -2, 1, 5, "1", 0), 3: (-3, -1, 5, 10, "2", 0),
            4: (-2, -1, 10, 25, "3", 0), 5: (-2, -1, 10, 25, "3", 0), 6: (-1, 0, 20, 55, "4", 0),
            7: (-1, 0, 20, 55, "4", 0), 8: (0, 0, 35, 90, "5", 1), 9: (0, 0, 35, 90, "5", 1),
            10: (0, 0, 40, 115, "6", 2), 11: (0, 0, 40, 115, "6", 2), 12: (0, 0, 45, 140, "7", 4),
            13: (0, 0, 45, 140, "7", 4), 14: (0, 0, 55, 170, "8", 7), 15: (0, 0, 55, 170, "8", 7),
            16: (0, 1, 70, 195, "9", 10), 17: (1, 1, 85, 220, "10", 13), 18: (1, 2, 110, 255, "11", 16),
            19: (3, 7, 485, 640, "16(8)", 50), 20: (3, 8, 535, 700, "17(10)", 60),
            21: (4, 9, 635, 810, "17(12)", 70), 22: (4, 10, 785, 970, "18(14)", 80),
            23: (5, 11, 935, 1130, "18(16)", 90), 24: (6, 12, 1235, 1440, "19(17)", 95),
            25: (7, 14, 1535, 1750, "19(18)", 99)}
    exceptional = [((1, 50), (1, 3, 135, 280, "12", 20)), ((51, 75), (2, 3, 160, 305, "13", 25)),
                   ((76, 90), (2, 4, 185, 330, "14", 30)), ((91, 99), (2, 5, 235, 380, "15(3)", 35)),
                   ((100, 100), (3, 6, 335, 480, "16(6)", 40))]

    def row(key, v):
        hit, dmg, weight, press, doors, bars = v
        return [key, signed(hit) if hit else "Normal", signed(dmg) if dmg else "None",
                str(weight), str(press), doors, f"{bars}%"]

    rows = []
    for score in SCORES:
        rows.append(row(str(score), base[score]))
        if score != 18:
            continue
        # Exceptional strength: the character record builds "18/" and the
        # percentile as typed ("76", "05", "00") or as the DM window lists it
        # ("01-50", ...). Every form has its own row, since a text key only
        # matches a cell equal to it.
        for (low, high), values in exceptional:
            for pct in range(low, high + 1):
                two = "00" if pct == 100 else f"{pct:02d}"
                rows.append(row(f"18/{two}", values))
                if pct < 10:
                    rows.append(row(f"18/{pct}", values))
                if pct == 100:
                    rows.append(row("18/100", values))
            if high != 100:
                rows.append(row(f"18/{low:02d}-{high:02d}", values))
    write_table("Strength.DAT", ["Score", "Hit Prob.", "Damage Adj.", "Weight Allow.", "Max. Press",
                                 "Open Doors", "Bend Bars/Lift Gates"], rows)


def dexterity():
    adj = {1: (-6, -6, 5), 2: (-4, -4, 5), 3: (-3, -3, 4), 4: (-2, -2, 3), 5: (-1, -1, 2), 6: (0, 0, 1),
           15: (0, 0, -1), 16: (1, 1, -2), 17: (2, 2, -3), 18: (2, 2, -4), 19: (3, 3, -4), 20: (3, 3, -4),
           21: (4, 4, -5), 22: (4, 4, -5), 23: (4, 4, -5), 24: (5, 5, -6), 25: (5, 5, -6)}
    rows = []
    for score in SCORES:
        r, m, d = adj.get(score, (0, 0, 0))
        rows.append([str(score), signed(r), signed(m), signed(d)])
    write_table("Dexterity.DAT", ["Score", "Reaction Adj.", "Missile Attack Adj.", "Defensive Adj."],
                rows)


def constitution():
    hp = {1: -3, 2: -2, 3: -2, 4: -1, 5: -1, 6: -1, 15: 1, 16: 2, 17: "+2 (+3 warriors)",
          18: "+2 (+4 warriors)", 19: "+2 (+5 warriors)", 20: "+2 (+5 warriors)",
          21: "+2 (+6 warriors)", 22: "+2 (+6 warriors)", 23: "+2 (+6 warriors)",
          24: "+2 (+7 warriors)", 25: "+2 (+7 warriors)"}
    shock = [25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 88, 90, 95, 97, 99, 99, 99, 99, 99, 99,
             99, 100]
    res = [30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 92, 94, 96, 98, 100, 100, 100, 100, 100,
           100, 100, 100]
    poison = {1: -2, 2: -1, 19: 1, 20: 1, 21: 2, 22: 2, 23: 3, 24: 3, 25: 4}
    regen = {20: "1 hp every 6 turns", 21: "1 hp every 5 turns", 22: "1 hp every 4 turns",
             23: "1 hp every 3 turns", 24: "1 hp every 2 turns", 25: "1 hp every turn"}
    rows = []
    for score in SCORES:
        h = hp.get(score, 0)
        rows.append([str(score), h if isinstance(h, str) else signed(h), f"{shock[score - 1]}%",
                     f"{res[score - 1]}%", signed(poison.get(score, 0)), regen.get(score, "Nil")])
    write_table("Constitution.DAT", ["Score", "Hit Point Adj.", "System Shock", "Resurrection Survival",
                                     "Poison Save", "Regeneration"], rows)


def intelligence():
    langs = {1: 0, 9: 2, 10: 2, 11: 2, 12: 3, 13: 3, 14: 4, 15: 4, 16: 5, 17: 6, 18: 7, 19: 8, 20: 9,
             21: 10, 22: 11, 23: 12, 24: 15, 25: 20}
    spell = {9: (4, 35, "6"), 10: (5, 40, "7"), 11: (5, 45, "7"), 12: (6, 50, "7"), 13: (6, 55, "9"),
             14: (7, 60, "9"), 15: (7, 65, "11"), 16: (8, 70, "11"), 17: (8, 75, "14"), 18: (9, 85, "18"),
             19: (9, 95, "All"), 20: (9, 96, "All"), 21: (9, 97, "All"), 22: (9, 98, "All"),
             23: (9, 99, "All"), 24: (9, 100, "All"), 25: (9, 100, "All")}
    rows = []
    for score in SCORES:
        level, learn, most = spell.get(score, (None, None, None))
        immune = f"{ordinal(score - 18)}-level" if score >= 19 else "Nil"
        rows.append([str(score), str(langs.get(score, 1)), ordinal(level) if level else "Nil",
                     f"{learn}%" if learn else "Nil", most or "Nil", immune])
    write_table("Intelligence.DAT", ["Score", "# of Lang.", "Spell Level", "Chance to Learn Spell",
                                     "Max # of Spells/Level", "Illusion Immunity"], rows)


# Bonus priest spells that each Wisdom score adds to the one below it.
WIS_BONUS_STEPS = {13: [1], 14: [1], 15: [2], 16: [2], 17: [3], 18: [4], 19: [1, 3], 20: [2, 4],
                   21: [3, 5], 22: [4, 5], 23: [1, 6], 24: [5, 6], 25: [6, 7]}


def wisdom_bonus_spells(score):
    spells = []
    for s in range(13, score + 1):
        spells += WIS_BONUS_STEPS.get(s, [])
    return spells


def wisdom():
    defense = {1: -6, 2: -4, 3: -3, 4: -2, 5: -1, 6: -1, 7: -1, 15: 1, 16: 2, 17: 3}
    failure = {1: 80, 2: 60, 3: 50, 4: 45, 5: 40, 6: 35, 7: 30, 8: 25, 9: 20, 10: 15, 11: 10, 12: 5}
    immunity = {19: "fear, charm person, command, friends, hypnotism",
                20: "forget, hold person, enfeeble, scare", 21: "fear", 22: "charm monster, confusion",
                23: "chaos, feeblemind, hold monster", 24: "geas, mass suggestion, rod of rulership",
                25: "antipathy/sympathy, death spell, mass charm"}
    rows = []
    for score in SCORES:
        d = defense.get(score, 4 if score >= 18 else 0)
        steps = WIS_BONUS_STEPS.get(score)
        rows.append([str(score), signed(d), " and ".join(ordinal(s) for s in steps) if steps else "Nil",
                     f"{failure.get(score, 0)}%", immunity.get(score, "Nil")])
    write_table("Wisdom.DAT", ["Score", "Magical Defense Adj.", "Bonus Spells", "Chance of Spell Failure",
                               "Spell Immunity"], rows)


def charisma():
    henchmen = [0, 1, 1, 1, 2, 2, 3, 3, 4, 4, 4, 5, 5, 6, 7, 8, 10, 15, 20, 25, 30, 35, 40, 45, 50]
    loyalty = {1: -8, 2: -7, 3: -6, 4: -5, 5: -4, 6: -3, 7: -2, 8: -1, 14: 1, 15: 3, 16: 4, 17: 6, 18: 8,
               19: 10, 20: 12, 21: 14, 22: 16, 23: 18, 24: 20, 25: 20}
    reaction = {1: -7, 2: -6, 3: -5, 4: -4, 5: -3, 6: -2, 7: -1, 13: 1, 14: 2, 15: 3, 16: 5, 17: 6, 18: 7,
                19: 8, 20: 9, 21: 10, 22: 11, 23: 12, 24: 13, 25: 14}
    rows = [[str(s), str(henchmen[s - 1]), signed(loyalty.get(s, 0)), signed(reaction.get(s, 0))]
            for s in SCORES]
    write_table("Charisma.DAT", ["Score", "Max # of Henchmen", "Loyalty Base", "Reaction Adj."], rows)


LEVELS = range(1, 21)
XP = {
    "WorriorLevels.DAT": [0, 2000, 4000, 8000, 16000, 32000, 64000, 125000, 250000, 500000, 750000,
                          1000000, 1250000, 1500000, 1750000, 2000000, 2250000, 2500000, 2750000, 3000000],
    "PaladinLevels.DAT": [0, 2250, 4500, 9000, 18000, 36000, 75000, 150000, 300000, 600000, 900000,
                          1200000, 1500000, 1800000, 2100000, 2400000, 2700000, 3000000, 3300000, 3600000],
    "MageLevels.DAT": [0, 2500, 5000, 10000, 20000, 40000, 60000, 90000, 135000, 250000, 375000, 750000,
                       1125000, 1500000, 1875000, 2250000, 2625000, 3000000, 3375000, 3750000],
    "PriestLevels.DAT": [0, 1500, 3000, 6000, 13000, 27500, 55000, 110000, 225000, 450000, 675000, 900000,
                         1125000, 1350000, 1575000, 1800000, 2025000, 2250000, 2475000, 2700000],
    "DruidLevels.DAT": [0, 2000, 4000, 7500, 12500, 20000, 35000, 60000, 90000, 125000, 200000, 300000,
                        750000, 1500000, 3000000, 3500000, 4000000, 4500000, 5000000, 5500000],
    "ThiefLevels.DAT": [0, 1250, 2500, 5000, 10000, 20000, 40000, 70000, 110000, 160000, 220000, 440000,
                        660000, 880000, 1100000, 1320000, 1540000, 1760000, 1980000, 2200000],
}
# file: (die, dice levels, points per level after them)
HIT_DICE = {"WorriorLevels.DAT": (10, 9, 3), "PaladinLevels.DAT": (10, 9, 3), "MageLevels.DAT": (4, 10, 1),
            "PriestLevels.DAT": (8, 9, 2), "DruidLevels.DAT": (8, 9, 2), "ThiefLevels.DAT": (6, 10, 2)}


# The class whose experience past level 20 each levels table takes.
PAST_20 = {"WorriorLevels.DAT": "Fighter", "PaladinLevels.DAT": "Paladin", "MageLevels.DAT": "Mage",
           "PriestLevels.DAT": "Cleric", "DruidLevels.DAT": "Druid", "ThiefLevels.DAT": "Thief"}


def levels():
    beyond = source.rules()["xp_beyond_20"]["by_class"]
    for file_name, xp in XP.items():
        die, dice, extra = HIT_DICE[file_name]
        past = beyond[PAST_20[file_name]]
        if past["xp_at_level_20"] != xp[-1]:
            raise ValueError(f"{file_name}: level 20 at {xp[-1]}, the rules say {past['xp_at_level_20']}")
        rows = []
        for level in LEVELS:
            hd = f"{level}d{die}" if level <= dice else f"{dice}d{die}+{extra * (level - dice)}"
            # Only the last level carries the experience each further level costs.
            rows.append([str(level), str(xp[level - 1]), hd,
                         str(past["xp_per_level"]) if level == LEVELS[-1] else "-"])
        write_table(file_name, ["Level", "Experience", "Hit Dice", "Exp. Per Level Past 20"], rows)


SAVE_HEADER = ["Level", "Paralyzation, Poison, Death Magic", "Rod, Staff, Wand",
               "Petrification, Polymorph", "Breath Weapon", "Spell"]
SAVES = {
    "Warrior": [("0", 16, 18, 17, 20, 19), ("1-2", 14, 16, 15, 17, 17), ("3-4", 13, 15, 14, 16, 16),
                ("5-6", 11, 13, 12, 13, 14), ("7-8", 10, 12, 11, 12, 13), ("9-10", 8, 10, 9, 9, 11),
                ("11-12", 7, 9, 8, 8, 10), ("13-14", 5, 7, 6, 5, 8), ("15-16", 4, 6, 5, 4, 7),
                ("17+", 3, 5, 4, 4, 6)],
    "Priest": [("0-3", 10, 14, 13, 16, 15), ("4-6", 9, 13, 12, 15, 14), ("7-9", 7, 11, 10, 13, 12),
               ("10-12", 6, 10, 9, 12, 11), ("13-15", 5, 9, 8, 11, 10), ("16-18", 4, 8, 7, 10, 9),
               ("19+", 2, 6, 5, 8, 7)],
    "Rogue": [("0-4", 13, 14, 12, 16, 15), ("5-8", 12, 12, 11, 15, 13), ("9-12", 11, 10, 10, 14, 11),
              ("13-16", 10, 8, 9, 13, 9), ("17-20", 9, 6, 8, 12, 7), ("21+", 8, 4, 7, 11, 5)],
    "Wizard": [("0-5", 14, 11, 13, 15, 12), ("6-10", 13, 9, 11, 13, 10), ("11-15", 11, 7, 9, 11, 8),
               ("16-20", 10, 5, 7, 9, 6), ("21+", 8, 3, 5, 7, 4)],
}
SAVE_FILES = {"WorriorSaves.DAT": "Warrior", "PriestSaves.DAT": "Priest", "ClericSaves.DAT": "Priest",
              "ThiefSaves.DAT": "Rogue", "MageSaves.DAT": "Wizard"}


def saves():
    for file_name, group in SAVE_FILES.items():
        write_table(file_name, SAVE_HEADER, [[str(v) for v in r] for r in SAVES[group]])


def thacos():
    steps = {"Warrior": (1, 1), "Priest": (3, 2), "Rogue": (2, 1), "Wizard": (3, 1)}
    rows = []
    for group, (per, gain) in steps.items():
        rows.append([group] + [str(20 - ((level - 1) // per) * gain) for level in LEVELS])
    write_table("THACOs.DAT", ["Group"] + [str(level) for level in LEVELS], rows)


UNDEAD_NAMES = {"skeleton_or_1HD": "Skeleton or 1 HD", "zombie": "Zombie", "ghoul_or_2HD": "Ghoul or 2 HD",
                "shadow_or_3-4HD": "Shadow or 3-4 HD", "wight_or_5HD": "Wight or 5 HD", "ghast": "Ghast",
                "wraith_or_6HD": "Wraith or 6 HD", "mummy_or_7HD": "Mummy or 7 HD",
                "spectre_or_8HD": "Spectre or 8 HD", "vampire_or_9HD": "Vampire or 9 HD",
                "ghost_or_10HD": "Ghost or 10 HD", "lich_or_11+HD": "Lich or 11+ HD", "special": "Special"}


def turn_undead():
    table = source.rules()["turn_undead"]
    header = ["Type of Undead"] + table["level_columns"]
    rows = [[UNDEAD_NAMES[r["undead"]]] + [str(c) for c in r["codes"]] for r in table["rows"]]
    write_table("TurnUndead.DAT", header, rows)


def proficiency_slots():
    write_table("Table34_ProficiencySlots.DAT",
                ["Group", "Weapon Initial", "Weapon # Levels", "Penalty", "Nonweapon Initial",
                 "Nonweapon # Levels"],
                [["Warrior", "4", "3", "-2", "3", "3"], ["Wizard", "1", "6", "-5", "4", "3"],
                 ["Priest", "2", "4", "-3", "4", "3"], ["Rogue", "2", "4", "-3", "3", "4"]])


NONWEAPON = {
    "General": "Agriculture 1 Int 0|Animal Handling 1 Wis -1|Animal Training 1 Wis 0|"
               "Artistic Ability 1 Wis 0|Blacksmithing 1 Str 0|Brewing 1 Int 0|Carpentry 1 Str 0|"
               "Cobbling 1 Dex 0|Cooking 1 Int 0|Dancing 1 Dex 0|Direction Sense 1 Wis +1|"
               "Etiquette 1 Cha 0|Fire-building 1 Wis -1|Fishing 1 Wis -1|Heraldry 1 Int 0|"
               "Languages, Modern 1 Int 0|Leatherworking 1 Int 0|Mining 2 Wis -3|Pottery 1 Dex -2|"
               "Riding, Airborne 2 Wis -2|Riding, Land-based 1 Wis +3|Rope Use 1 Dex 0|"
               "Seamanship 1 Dex +1|Seamstress/Tailor 1 Dex -1|Singing 1 Cha 0|Stonemasonry 1 Str -2|"
               "Swimming 1 Str 0|Weather Sense 1 Wis -1|Weaving 1 Int -1",
    "Priest": "Ancient History 1 Int -1|Astrology 2 Int 0|Engineering 2 Int -3|Healing 2 Wis -2|"
              "Herbalism 2 Int -2|Languages, Ancient 1 Int 0|Local History 1 Cha 0|"
              "Musical Instrument 1 Dex -1|Navigation 1 Int -2|Reading/Writing 1 Int +1|"
              "Religion 1 Wis 0|Spellcraft 1 Int -2",
    "Rogue": "Ancient History 1 Int -1|Appraising 1 Int 0|Blind-fighting 2 N/A 0|Disguise 1 Cha -1|"
             "Forgery 1 Dex -1|Gaming 1 Cha 0|Gem Cutting 2 Dex -2|Juggling 1 Dex -1|Jumping 1 Str 0|"
             "Local History 1 Cha 0|Musical Instrument 1 Dex -1|Reading Lips 2 Int -2|"
             "Set Snares 1 Dex -1|Tightrope Walking 1 Dex 0|Tumbling 1 Dex 0|Ventriloquism 1 Int -2",
    "Warrior": "Animal Lore 1 Int 0|Armorer 2 Int -2|Blind-fighting 2 N/A 0|Bowyer/Fletcher 1 Dex -1|"
               "Charioteering 1 Dex +2|Endurance 2 Con 0|Gaming 1 Cha 0|Hunting 1 Wis -1|"
               "Mountaineering 1 N/A 0|Running 1 Con -6|Set Snares 1 Dex -1|Survival 2 Int 0|"
               "Tracking 2 Wis 0|Weaponsmithing 3 Int -3",
    "Wizard": "Ancient History 1 Int -1|Astrology 2 Int 0|Engineering 2 Int -3|Gem Cutting 2 Dex -2|"
              "Herbalism 2 Int -2|Languages, Ancient 1 Int 0|Navigation 1 Int -2|"
              "Reading/Writing 1 Int +1|Religion 1 Wis 0|Spellcraft 1 Int -2",
}
ABILITY_NAMES = {"Str": "Strength", "Dex": "Dexterity", "Con": "Constitution", "Int": "Intelligence",
                 "Wis": "Wisdom", "Cha": "Charisma", "N/A": "N/A"}


def nonweapon_proficiencies():
    rows = []
    for group, entries in NONWEAPON.items():
        for entry in entries.split("|"):
            *name, slots, ability, modifier = entry.split(" ")
            rows.append([group, " ".join(name), slots, ABILITY_NAMES[ability],
                         modifier if ability != "N/A" else "N/A"])
    write_table("Table37_Proficiencies.DAT", ["Group", "Proficiency", "Slots", "Ability", "Modifier"],
                rows)


SPECIALTY_GROUPS = ["Melee Weapon", "Light Crossbow", "Heavy Crossbow", "Thrown Dagger", "Thrown Dart",
                    "Bow", "Other Missile"]
WEAPON_TYPES = [
    ("Battle Axe", "Melee Weapon"), ("Hand Axe", "Melee Weapon"), ("Bastard Sword", "Melee Weapon"),
    ("Broad Sword", "Melee Weapon"), ("Long Sword", "Melee Weapon"), ("Short Sword", "Melee Weapon"),
    ("Two-Handed Sword", "Melee Weapon"), ("Scimitar", "Melee Weapon"), ("Dagger", "Melee Weapon"),
    ("Knife", "Melee Weapon"), ("Club", "Melee Weapon"), ("Mace", "Melee Weapon"),
    ("Morning Star", "Melee Weapon"), ("Flail", "Melee Weapon"), ("Warhammer", "Melee Weapon"),
    ("Quarterstaff", "Melee Weapon"), ("Spear", "Melee Weapon"), ("Trident", "Melee Weapon"),
    ("Halberd", "Melee Weapon"), ("Glaive", "Melee Weapon"), ("Lance", "Melee Weapon"),
    ("Pick", "Melee Weapon"), ("Whip", "Melee Weapon"), ("Light Crossbow", "Light Crossbow"),
    ("Heavy Crossbow", "Heavy Crossbow"), ("Hand Crossbow", "Light Crossbow"),
    ("Thrown Dagger", "Thrown Dagger"), ("Dart", "Thrown Dart"), ("Long Bow", "Bow"),
    ("Short Bow", "Bow"), ("Composite Long Bow", "Bow"), ("Composite Short Bow", "Bow"),
    ("Sling", "Other Missile"), ("Javelin", "Other Missile"), ("Throwing Axe", "Other Missile"),
    ("Single Weapon Proficiency", "Melee Weapon"),
]


def weapon_proficiencies():
    write_table("Table37_WeaponProficiencies.DAT", ["Weapon Type", "Specialty Group"],
                [[name, group] for name, group in WEAPON_TYPES])
    cells = {"0-6": ["3/2", "1/1", "1/2", "3/1", "4/1", "2/1", "3/2"],
             "7-12": ["2/1", "3/2", "1/1", "4/1", "5/1", "2/1", "2/1"],
             "13+": ["5/2", "2/1", "3/2", "5/1", "6/1", "2/1", "5/2"]}
    write_table("Table35_SpecialistAttacksPerRound.DAT", ["Level"] + SPECIALTY_GROUPS,
                [[level] + row for level, row in cells.items()])


def specialist_bonuses():
    write_table("SpecialistBonuses.DAT", ["Level", "Name", "Damage", "To Hit", "Initiative"],
                [["0", "Not Proficient", "0", "0", "0"], ["1", "Proficient", "0", "0", "0"],
                 ["2", "Specialized", "2", "1", "0"], ["3", "Master", "1", "1", "1"],
                 ["4", "Grand Master", "1", "1", "1"]])


def languages():
    rows = [("Common", "the trade tongue of humans and most travelers"),
            ("Elvish", "elves and half-elves"), ("Dwarvish", "dwarves"), ("Gnomish", "gnomes"),
            ("Halfling", "halflings"), ("Orcish", "orcs and half-orcs"), ("Goblin", "goblins"),
            ("Hobgoblin", "hobgoblins"), ("Bugbear", "bugbears"), ("Kobold", "kobolds"),
            ("Gnoll", "gnolls"), ("Ogre", "ogres and ogre magi"), ("Troll", "trolls"),
            ("Giant", "the giant races and their kin"), ("Draconic", "dragons and some lizard folk"),
            ("Lizard Man", "lizard men"), ("Sylvan", "dryads, centaurs and other woodland folk"),
            ("Undercommon", "traders of the deep underground"), ("Drow", "dark elves"),
            ("Sahuagin", "sahuagin and other sea raiders"), ("Thieves' Cant", "rogues, as a hidden jargon"),
            ("Druidic", "druids only, taught within the order"),
            ("Ancient Imperial", "old scrolls and ruins; rarely spoken")]
    write_table("Languages.DAT", ["Language", "Spoken By"], [list(r) for r in rows])


def progression(key):
    """Spells per spell level at levels 1 to 20; a level without spells has an empty list."""
    table = source.rules()[key]["by_level"]
    rows = []
    for level in LEVELS:
        entry = table.get(str(level))
        if entry is None and key == "ranger_priest_spells" and level > 16:
            entry = table["16"]  # the ranger's table ends at 16; later levels keep its row
        counts = [] if entry is None else (entry["spells"] if isinstance(entry, dict) else entry)
        while counts and counts[-1] == 0:
            counts = counts[:-1]
        rows.append(list(counts))
    return rows


def specialist_progression():
    extra = source.rules()["specialist_wizard"]["extra_spells_per_spell_level"]
    return [[n + extra if n else 0 for n in counts] for counts in progression("wizard_spell_progression")]


def spell_cost(spell_level):
    """Spell points a spell of that level costs; the progressions are priced the same way."""
    return 2 * spell_level


# File, spells per level, spell levels shown. The general tables serve the classes
# that cast as mages or priests; paladins, rangers, bards and specialist wizards
# have their own.
SPELL_POINT_TABLES = [
    ("MageSpellPoints.DAT", lambda: progression("wizard_spell_progression"), 9),
    ("PriestSpellPoints.DAT", lambda: progression("priest_spell_progression"), 7),
    ("SpecialistSpellPoints.DAT", specialist_progression, 9),
    ("BardSpellPoints.DAT", lambda: progression("bard_wizard_spells"), 6),
    ("PaladinSpellPoints.DAT", lambda: progression("paladin_priest_spells"), 4),
    ("RangerSpellPoints.DAT", lambda: progression("ranger_priest_spells"), 3),
]


def spell_points():
    for file_name, make, top in SPELL_POINT_TABLES:
        rows = []
        for level, counts in zip(LEVELS, make()):
            points = sum(n * spell_cost(i + 1) for i, n in enumerate(counts))
            counts = counts + [0] * (top - len(counts))
            rows.append([str(level), str(points)] + [str(n) if n else "-" for n in counts])
        write_table(file_name, ["Level", "Spell Points"] + [ordinal(s) for s in range(1, top + 1)], rows)

    # Intelligence adds points to a wizard's pool, as a scholar's memory stretches further.
    mage_bonus = {13: 1, 14: 2, 15: 3, 16: 4, 17: 5, 18: 6, 19: 8, 20: 10, 21: 12, 22: 14, 23: 16,
                  24: 18, 25: 20}
    write_table("MageIntelliganceSpellPointBonus.DAT", ["Intelligence", "Bonus Spell Points"],
                [[str(s), str(mage_bonus.get(s, 0))] for s in SCORES])

    # Bonus priest spells count only once the priest can cast their level.
    reach = [("1-2", 1), ("3-4", 2), ("5-6", 3), ("7-8", 4), ("9-10", 5), ("11-13", 6), ("14+", 7)]
    rows = []
    for score in SCORES:
        bonus = wisdom_bonus_spells(score)
        rows.append([str(score)] + [str(sum(spell_cost(s) for s in bonus if s <= top))
                                    for _, top in reach])
    write_table("PriestWisdomSpellPointBonus.DAT", ["Wisdom"] + [key for key, _ in reach], rows)


def write_all():
    for make in (strength, dexterity, constitution, intelligence, wisdom, charisma, levels, saves,
                 thacos, turn_undead, proficiency_slots, nonweapon_proficiencies, weapon_proficiencies,
                 specialist_bonuses, languages, spell_points):
        make()
