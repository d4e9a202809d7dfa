#!/usr/bin/env python3
"""Writes the game's reference data (appdata/Data): the index OnlineR.DAT and every table,
from the facts in scripts/refdata/facts; and the not-found picture of appdata/Graphics.

Usage: scripts/refdata/make_reference_data.py [output folder]
"""
import os
import sys

import equipment
import monsters
import not_found_picture
import rules
import spells
from tables import cell, set_out

HERE = os.path.dirname(os.path.abspath(__file__))

# Folders (Id, parent Id or 0, name) and tables (folder Id, node name, file name), in display order.
FOLDERS = [(1, 0, "Abilities"), (2, 0, "Classes"), (3, 2, "Experience Levels"), (4, 2, "Saving Throws"),
           (5, 0, "Proficiencies"), (6, 0, "Magic"), (7, 0, "Equipment"), (8, 0, "Monsters")]
TABLES = [
    (1, "Strength", "Strength.DAT"), (1, "Dexterity", "Dexterity.DAT"),
    (1, "Constitution", "Constitution.DAT"), (1, "Intelligence", "Intelligence.DAT"),
    (1, "Wisdom", "Wisdom.DAT"), (1, "Charisma", "Charisma.DAT"),
    (2, "THACOs", "THACOs.DAT"), (2, "Turn Undead", "TurnUndead.DAT"),
    (3, "Warrior Levels", "WorriorLevels.DAT"), (3, "Paladin and Ranger Levels", "PaladinLevels.DAT"),
    (3, "Priest Levels", "PriestLevels.DAT"), (3, "Druid Levels", "DruidLevels.DAT"),
    (3, "Mage Levels", "MageLevels.DAT"), (3, "Thief and Bard Levels", "ThiefLevels.DAT"),
    (4, "Warrior Saves", "WorriorSaves.DAT"), (4, "Priest Saves", "PriestSaves.DAT"),
    (4, "Cleric Saves", "ClericSaves.DAT"), (4, "Rogue Saves", "ThiefSaves.DAT"),
    (4, "Wizard Saves", "MageSaves.DAT"),
    (5, "Proficiency Slots", "Table34_ProficiencySlots.DAT"),
    (5, "Nonweapon Proficiencies", "Table37_Proficiencies.DAT"),
    (5, "Weapon Proficiencies", "Table37_WeaponProficiencies.DAT"),
    (5, "Specialist Attacks Per Round", "Table35_SpecialistAttacksPerRound.DAT"),
    (5, "Specialist Bonuses", "SpecialistBonuses.DAT"), (5, "Languages", "Languages.DAT"),
    (6, "Mage Spells", "MageSpells.DAT"), (6, "Priest Spells", "PriestSpells.DAT"),
    (6, "Mage Spell Points", "MageSpellPoints.DAT"), (6, "Priest Spell Points", "PriestSpellPoints.DAT"),
    (6, "Specialist Wizard Spell Points", "SpecialistSpellPoints.DAT"),
    (6, "Bard Spell Points", "BardSpellPoints.DAT"),
    (6, "Paladin Spell Points", "PaladinSpellPoints.DAT"),
    (6, "Ranger Spell Points", "RangerSpellPoints.DAT"),
    (6, "Mage Intelligence Bonus", "MageIntelliganceSpellPointBonus.DAT"),
    (6, "Priest Wisdom Bonus", "PriestWisdomSpellPointBonus.DAT"),
    (7, "Weapons", "EquipWeapons.DAT"), (7, "Armor", "EquipArmor.DAT"),
    (7, "Adventuring Gear", "EquipGear.DAT"),
    (8, "Monster Manual", "Monsters.DAT"),
]


def write_index(folder):
    lines = [cell("Veldmoran Online Reference")]
    for fid, parent, name in FOLDERS:
        lines.append(f"{fid},{parent},{cell(name)}")
    for n, (parent, node, file_name) in enumerate(TABLES, start=100):
        lines.append(f"{n},{-parent},{cell(node)},{cell(file_name)}")
    with open(os.path.join(folder, "OnlineR.DAT"), "w", encoding="utf-8", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "appdata", "Data")
    set_out(folder)
    for module in (rules, spells, monsters, equipment):
        module.write_all()
    write_index(folder)
    if len(sys.argv) <= 1:
        not_found_picture.write()
    written = {f for f in os.listdir(folder) if f.upper().endswith(".DAT")} - {"OnlineR.DAT"}
    indexed = {t[2] for t in TABLES}
    if written != indexed:
        sys.exit(f"index and tables differ: {sorted(written ^ indexed)}")


if __name__ == "__main__":
    main()
