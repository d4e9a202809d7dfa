"""Mage and priest spells: every spell of the Handbook's lists (spells.csv) with its
level and school or sphere, the range, duration and saving throw, a line of our
own (spell_details.txt), its cost in spell points, and macros for the spells
that roll damage or healing."""
import os

import source
from rules import spell_cost
from tables import write_table, script_line

HERE = os.path.dirname(os.path.abspath(__file__))

# Spell names are keys of the spell book's tree, whose keys end in "-" and the
# name: a name holds no hyphen.
RENAMES = {"Duo-Dimension": "Duo Dimension", "Antipathy-Sympathy": "Antipathy/Sympathy",
           "Anti-Plant Shell": "Antiplant Shell", "Anti-Animal Shell": "Antianimal Shell"}

# Real macros in the script language for a few spells; "[SPELLTARGET]" becomes the
# target text, Send() speaks in the room.
MACROS = {
    ("Wizard", "Magic Missile"): [
        "'One missile, and one more for every two levels past the first, five at most:",
        "nMissiles = FLOOR( ( CurrentChar.Level1 + 1 ) / 2 ):",
        "if( nMissiles > 5, nMissiles = 5, 0 ):",
        "nDmg = RollDice( nMissiles, 4 ) + nMissiles:",
        "",
        'Send("[Points at " + [SPELLTARGET] + " and " + nMissiles + " darts of force strike home for " + nDmg + " damage]")'],
    ("Wizard", "Fireball"): [
        "'One die per level, no more than ten:",
        "nDice = CurrentChar.Level1:",
        "if( nDice > 10, nDice = 10, 0 ):",
        "nDmg = RollDice( nDice, 6 ):",
        "",
        'Send("[Hurls a glowing bead at " + [SPELLTARGET] + " and it bursts into flame for " + nDmg + " damage, half on a save]")'],
    ("Wizard", "Lightning Bolt"): [
        "nDice = CurrentChar.Level1:",
        "if( nDice > 10, nDice = 10, 0 ):",
        "nDmg = RollDice( nDice, 6 ):",
        'Send("[A crackling bolt leaps toward " + [SPELLTARGET] + " for " + nDmg + " damage, half on a save]")'],
    ("Priest", "Cure Light Wounds"): [
        "'Roll the healing:",
        "nHeal = RollDice( 1,8 ):",
        "",
        'Send("[Lays a hand on " + [SPELLTARGET] + " and closes " + nHeal + " points of wounds]")'],
    ("Priest", "Cure Serious Wounds"): [
        "'Roll the healing:",
        "nHeal = RollDice( 2,8 ) + 1:",
        "",
        "'Prepare our description:",
        'sDesc = "[Grips the holy symbol and touches " + [SPELLTARGET] + "; a warm glow mends " + nHeal + " points of damage]":',
        "",
        "Send(sDesc)"],
    ("Priest", "Cure Critical Wounds"): [
        "nHeal = RollDice( 3,8 ) + 3:",
        'Send("[Calls on the deity and heals " + [SPELLTARGET] + " of " + nHeal + " points of damage]")'],
    ("Priest", "Flame Strike"): [
        "nDmg = RollDice( 6,8 ):",
        'PrepareToSend("[A pillar of holy fire falls on " + [SPELLTARGET] + " for " + nDmg + " damage, half on a save]")'],
    ("Wizard", "Burning Hands"): [
        "'One die of three, and two points per level, twenty at most:",
        "nBonus = CurrentChar.Level1 * 2:",
        "if( nBonus > 20, nBonus = 20, 0 ):",
        "nDmg = RollDice( 1,3 ) + nBonus:",
        'Send("[Fans of flame leap from the fingertips at " + [SPELLTARGET] + " for " + nDmg + " damage, half on a save]")'],
    ("Wizard", "Chill Touch"): [
        "nDmg = RollDice( 1,4 ):",
        'Send("[A cold glowing hand touches " + [SPELLTARGET] + " and drains " + nDmg + " hit points]")'],
    ("Wizard", "Shocking Grasp"): [
        "nDmg = RollDice( 1,8 ) + CurrentChar.Level1:",
        'Send("[A crackling touch jolts " + [SPELLTARGET] + " for " + nDmg + " damage]")'],
    ("Wizard", "Melf's Acid Arrow"): [
        "nDmg = RollDice( 2,4 ):",
        'Send("[An arrow of acid strikes " + [SPELLTARGET] + " for " + nDmg + " damage, and keeps burning]")'],
    ("Wizard", "Flaming Sphere"): [
        "nDmg = RollDice( 2,4 ):",
        'Send("[A rolling ball of fire sears " + [SPELLTARGET] + " for " + nDmg + " damage unless it dodges]")'],
    ("Wizard", "Vampiric Touch"): [
        "'One die for every two levels, six at most:",
        "nDice = FLOOR( CurrentChar.Level1 / 2 ):",
        "if( nDice > 6, nDice = 6, 0 ):",
        "if( nDice < 1, nDice = 1, 0 ):",
        "nDmg = RollDice( nDice, 6 ):",
        'Send("[A withering touch drains " + nDmg + " hit points from " + [SPELLTARGET] + " into the caster]")'],
    ("Wizard", "Melf's Minute Meteors"): [
        "nDmg = RollDice( 1,4 ):",
        'Send("[A tiny meteor streaks at " + [SPELLTARGET] + " and bursts for " + nDmg + " damage]")'],
    ("Priest", "Magical Stone"): [
        "nDmg = RollDice( 1,4 ):",
        'Send("[A glowing pebble flies at " + [SPELLTARGET] + " for " + nDmg + " damage]")'],
    ("Priest", "Produce Flame"): [
        "nDmg = RollDice( 1,4 ) + 1:",
        'Send("[Hurls a flame from the palm at " + [SPELLTARGET] + " for " + nDmg + " damage]")'],
    ("Priest", "Flame Blade"): [
        "nDmg = RollDice( 1,4 ) + 4:",
        'Send("[A blade of fire slashes " + [SPELLTARGET] + " for " + nDmg + " damage]")'],
    ("Priest", "Spiritual Hammer"): [
        "nDmg = RollDice( 1,4 ) + 1:",
        'Send("[A hammer of force strikes " + [SPELLTARGET] + " for " + nDmg + " damage]")'],
    ("Priest", "Aid"): [
        "nHeal = RollDice( 1,8 ):",
        'Send("[Blesses " + [SPELLTARGET] + ", who gains " + nHeal + " extra hit points]")'],
    ("Priest", "Goodberry"): [
        "nHeal = RollDice( 2,4 ):",
        'Send("[Hands " + [SPELLTARGET] + " enchanted berries that heal " + nHeal + " points]")'],
    ("Priest", "Call Lightning"): [
        "'Two dice of eight and one more per level:",
        "nDmg = RollDice( 2,8 ) + RollDice( CurrentChar.Level1, 8 ):",
        'Send("[Calls a bolt from the storm down on " + [SPELLTARGET] + " for " + nDmg + " damage, half on a save]")'],
}

HEADER = ["Level", "Spell", "Spl Pts", "School", "Range", "Duration", "Saving Throw", "Description",
          "Macro"]


def details():
    table = {}
    with open(os.path.join(HERE, "spell_details.txt"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            group, level, name, rng, duration, save, text = line.rstrip("\n").split("|")
            table[(group, int(level), name)] = (rng, duration, save, text)
    return table


def write_spells(file_name, group, rows, facts):
    table = []
    for r in rows:
        level = int(r["Level"])
        name = r["Name"]
        rng, duration, save, text = facts[(group, level, name)]
        name = RENAMES.get(name, name)
        macro = script_line(MACROS[(group, name)]) if (group, name) in MACROS else ""
        table.append([str(level), name, str(spell_cost(level)), r["SchoolOrSphere"], rng, duration, save,
                      text, macro])
    header = HEADER if group == "Wizard" else [h if h != "School" else "Sphere" for h in HEADER]
    write_table(file_name, header, table)
    return len(table)


def write_all():
    rows = source.csv_rows("spells.csv")
    facts = details()
    counts = {}
    for file_name, group in (("MageSpells.DAT", "Wizard"), ("PriestSpells.DAT", "Priest")):
        counts[group] = write_spells(file_name, group, [r for r in rows if r["Group"] == group], facts)
    if counts != {"Wizard": 312, "Priest": 174}:
        raise ValueError(f"spell counts {counts}")
