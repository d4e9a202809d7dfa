"""Mage and priest spells: level, name, cost, details in our own words, and a few macros."""
from rules import spell_cost
from tables import write_table, script_line

# Name | School or Sphere | Range | Duration | Saving Throw | What it does
MAGE = {
    1: """Burning Hands|Alteration|0|Instantaneous|1/2|A fan of flame leaps from the fingertips, 1d3 +2 per level damage
Charm Person|Enchantment/Charm|120 yds|Special|Neg.|One humanoid regards the caster as a trusted friend
Color Spray|Alteration|0|Instantaneous|Special|A burst of clashing colors knocks weaker creatures senseless
Comprehend Languages|Alteration|Touch|5 rds/level|None|The caster understands a spoken or written tongue
Detect Magic|Divination|0|2 rds/level|None|Magical auras glow in a narrow path before the caster
Feather Fall|Alteration|10 yds/level|1 rd/level|None|Falling creatures or objects drift down gently
Identify|Divination|Touch|1 rd/level|None|Reveals one property of a magical item per casting
Light|Alteration|60 yds|1 turn/level|Special|Creates a sphere of steady light, or blinds if cast at eyes
Magic Missile|Evocation|60 yds +10 yds/level|Instantaneous|None|Darts of force that never miss, 1d4+1 each, one more per two levels
Protection From Evil|Abjuration|Touch|2 rds/level|None|A ward that turns aside evil attacks and summoned creatures
Read Magic|Divination|0|2 rds/level|None|Lets the caster decipher magical writing and scrolls
Shield|Evocation|0|5 rds/level|None|An invisible barrier that stops magic missiles and hardens armor class
Shocking Grasp|Alteration|Touch|Special|None|A charged touch that deals 1d8 +1 per level
Sleep|Enchantment/Charm|30 yds|5 rds/level|None|Drops creatures of few hit dice into magical slumber""",
    2: """Blindness|Illusion/Phantasm|30 yds +10 yds/level|Special|Neg.|Robs one creature of sight until dispelled
Darkness, 15' Radius|Alteration|10 yds/level|1 turn +1 rd/level|None|Fills an area with darkness no normal light can pierce
Detect Invisibility|Divination|0|5 rds/level|None|Reveals invisible, hidden or astral creatures in a path
Invisibility|Illusion/Phantasm|Touch|Special|None|The recipient vanishes from sight until it attacks
Knock|Alteration|60 yds|Special|None|Opens locked, barred or magically held doors and chests
Levitate|Alteration|20 yds/level|1 turn/level|Neg.|Lets a creature or object rise and sink at will
Melf's Acid Arrow|Conjuration/Summoning|180 yds|Special|Special|An acid bolt that burns for 2d4 and keeps burning for later rounds
Mirror Image|Illusion/Phantasm|0|3 rds/level|None|Duplicates of the caster appear and confuse attackers
Ray of Enfeeblement|Enchantment/Charm|10 yds +5 yds/level|1 rd/level|Neg.|Saps the strength of the creature struck by the ray
Stinking Cloud|Evocation|30 yds|1 rd/level|Special|A nauseating vapor leaves those inside helpless and retching
Strength|Alteration|Touch|1 hour/level|None|Adds to the strength of the recipient by class
Web|Evocation|5 yds/level|2 turns/level|Neg. or 1/2|Sticky strands fill an area and entangle whoever is caught""",
    3: """Blink|Alteration|0|1 rd/level|None|The caster winks from place to place at random each round
Clairvoyance|Divination|Special|1 rd/level|None|The caster sees a familiar or obvious distant place
Dispel Magic|Abjuration|120 yds|Special|None|Ends spells and suppresses magic within an area
Fireball|Evocation|10 yds +10 yds/level|Instantaneous|1/2|A bead of flame bursts into a sphere dealing 1d6 per level, up to 10d6
Fly|Alteration|Touch|1 turn/level +1d6 turns|None|Grants flight at a good speed to the recipient
Haste|Alteration|60 yds|3 rds +1 rd/level|None|Creatures move and attack twice as fast but age a year
Hold Person|Enchantment/Charm|120 yds|2 rds/level|Neg.|Freezes one to four humanoids in place
Infravision|Alteration|Touch|2 hrs +1 hr/level|None|Lets the recipient see heat in the dark
Lightning Bolt|Evocation|40 yds +10 yds/level|Instantaneous|1/2|A stroke of lightning dealing 1d6 per level, up to 10d6, that rebounds from walls
Protection From Normal Missiles|Abjuration|Touch|1 turn/level|None|Arrows, bolts and thrown stones pass harmlessly aside
Slow|Alteration|90 yds +10 yds/level|3 rds +1 rd/level|Neg.|Creatures move and attack at half speed
Suggestion|Enchantment/Charm|30 yds|1 hour +1 hour/level|Neg.|A reasonable-sounding course of action is followed by the subject""",
    4: """Charm Monster|Enchantment/Charm|60 yds|Special|Neg.|Like charm person but works on any living creature
Confusion|Enchantment/Charm|120 yds|2 rds +1 rd/level|Special|Creatures in the area act at random each round
Dimension Door|Alteration|0|Instantaneous|None|The caster steps through space to a spot up to 30 yards per level away
Fire Shield|Evocation|0|2 rds +1 rd/level|None|Flames wrap the caster and burn those who strike in melee
Ice Storm|Evocation|10 yds/level|Special|None|Hailstones pound an area for 3d10, or sleet blinds and slows
Improved Invisibility|Illusion/Phantasm|Touch|4 rds +1 rd/level|None|Invisibility that lasts even while the recipient attacks
Minor Globe of Invulnerability|Abjuration|0|1 rd/level|None|Spells of third level and lower cannot pass the shimmering globe
Polymorph Other|Alteration|5 yds/level|Permanent|Neg.|Changes a creature into another creature entirely
Stoneskin|Alteration|Touch|Special|None|Skin turns away a number of blows before the spell is spent
Wall of Fire|Evocation|60 yds|Special|None|A blazing curtain that burns those who pass through it""",
    5: """Animate Dead|Necromancy|10 yds|Permanent|None|Raises skeletons or zombies that obey the caster
Cloudkill|Evocation|10 yds|1 rd/level|None|A poisonous green cloud that drifts and slays weak creatures
Cone of Cold|Evocation|0|Instantaneous|1/2|A cone of bitter cold dealing 1d4+1 per level
Feeblemind|Enchantment/Charm|10 yds/level|Permanent|Neg.|Reduces the mind of the victim to that of a simpleton
Hold Monster|Enchantment/Charm|5 yds/level|1 rd/level|Neg.|Like hold person but for any creature
Passwall|Alteration|30 yds|1 hour +1 turn/level|None|Opens a passage through rock or earth
Telekinesis|Alteration|10 yds/level|Special|Neg.|Moves objects and creatures by force of will
Teleport|Alteration|Touch|Instantaneous|None|Carries the caster and passengers to a known place
Wall of Stone|Evocation|5 yds/level|Permanent|None|Raises a wall of solid stone that merges with nearby rock""",
    6: """Antimagic Shell|Abjuration|0|1 turn/level|None|A barrier around the caster in which no magic works
Chain Lightning|Evocation|40 yds +5 yds/level|Instantaneous|1/2|A bolt that leaps from target to target, weakening each time
Death Spell|Necromancy|10 yds/level|Instantaneous|None|Snuffs out the life of many weak creatures
Disintegrate|Alteration|5 yds/level|Instantaneous|Neg.|A thin green ray turns a creature or object to dust
Globe of Invulnerability|Abjuration|0|1 rd/level|None|Spells of fourth level and lower cannot pass the globe
Stone to Flesh|Alteration|10 yds/level|Permanent|Special|Returns a petrified creature to life, or the reverse
True Seeing|Divination|Touch|1 rd/level|None|The recipient sees things as they truly are
Legend Lore|Divination|0|Special|None|Brings forth the tales told of a person, place or thing""",
    7: """Delayed Blast Fireball|Evocation|100 yds +10 yds/level|Special|1/2|A fireball that can wait up to five rounds before bursting
Finger of Death|Necromancy|60 yds|Permanent|Neg.|A pointed finger and a word stop the heart of the target
Limited Wish|Conjuration/Summoning|Unlimited|Special|Special|Alters reality in small ways, within careful limits
Mordenkainen's Sword|Evocation|30 yds|1 rd/level|None|A shimmering blade of force fights for the caster
Power Word, Stun|Conjuration/Summoning|5 yds/level|Special|None|A single word stuns a creature of moderate vigor
Reverse Gravity|Alteration|5 yds/level|1 rd|None|Everything in the area falls upward
Spell Turning|Abjuration|0|Up to 3 rds/level|None|Spells aimed at the caster rebound on their sender""",
    8: """Clone|Necromancy|Touch|Permanent|None|Grows a living duplicate from a piece of flesh
Incendiary Cloud|Alteration/Evocation|30 yds|4 rds +1d6 rds|1/2|A smoky cloud that bursts into roaring flame
Mass Charm|Enchantment/Charm|5 yds/level|Special|Neg.|Charms many creatures within the area at once
Maze|Conjuration/Summoning|5 yds/level|Special|None|Hurls a creature into a shifting extradimensional labyrinth
Mind Blank|Abjuration|30 yds|1 day|None|Shields a mind from divination and mental intrusion
Power Word, Blind|Conjuration/Summoning|5 yds/level|Special|None|A single word strikes several creatures blind""",
    9: """Astral Spell|Evocation|Touch|Special|None|Projects the caster's spirit onto the astral plane
Gate|Conjuration/Summoning|30 yds|Special|None|Opens a way to another plane and calls a powerful being
Meteor Swarm|Evocation|40 yds +10 yds/level|Instantaneous|1/2|Four fiery spheres streak out and burst among foes
Power Word, Kill|Conjuration/Summoning|5 yds/level|Permanent|None|A single word slays a creature of modest hit points
Time Stop|Alteration|0|Special|None|Time halts for everyone but the caster for a few moments
Wish|Conjuration/Summoning|Unlimited|Special|Special|The mightiest of spells, bending reality to a stated desire""",
}

PRIEST = {
    1: """Bless|All|60 yds|6 rds|None|Raises morale and attack rolls of allies by one
Command|Charm|30 yds|1 rd|None|A single word of command is obeyed for one round
Create Water|Elemental (Water)|30 yds|Permanent|None|Fills vessels with clean drinking water
Cure Light Wounds|Healing|Touch|Permanent|None|A touch that heals 1d8 points of damage
Detect Evil|Divination|0|1 turn +5 rds/level|None|Reveals evil emanations in a path before the priest
Detect Magic|Divination|0|1 turn|None|Magical auras shimmer within the priest's sight
Entangle|Plant|80 yds|1 turn|1/2|Plants in an area twist and hold creatures fast
Light|Sun|120 yds|1 hour +1 turn/level|Special|Creates a globe of light, or blinds if cast at eyes
Protection From Evil|Protection|Touch|3 rds/level|None|A ward that turns aside evil attacks and summoned creatures
Remove Fear|Charm|10 yds|Special|Special|Calms and heartens frightened creatures
Sanctuary|Protection|Touch|2 rds +1 rd/level|Neg.|Foes cannot bring themselves to strike the warded priest
Shillelagh|Combat|Touch|4 rds +1 rd/level|None|A club or staff becomes a magical weapon dealing 1d6+1""",
    2: """Aid|Necromantic|Touch|1 rd +1 rd/level|None|Blesses one creature and grants 1d8 extra hit points
Augury|Divination|0|Special|None|Reveals whether a course of action is wise or foolish
Barkskin|Plant|Touch|4 rds +1 rd/level|None|The skin toughens like bark and improves armor class
Find Traps|Divination|0|3 turns|None|Traps within a path glow to the priest's sight
Flame Blade|Elemental (Fire)|0|4 rds +1 rd/2 levels|None|A scimitar of fire that deals 1d4+4 damage
Hold Person|Charm|120 yds|2 rds/level|Neg.|Freezes one to three humanoids in place
Know Alignment|Divination|10 yds|1 turn|Neg.|Reveals the moral and ethical outlook of a creature
Silence, 15' Radius|Guardian|120 yds|2 rds/level|None|No sound at all can be made within the area
Slow Poison|Healing|Touch|1 hour/level|None|Holds back the effect of poison for a time
Spiritual Hammer|Combat|10 yds/level|3 rds +1 rd/level|None|A hammer of force strikes foes at a distance""",
    3: """Animate Dead|Necromantic|10 yds|Permanent|None|Raises skeletons or zombies that obey the priest
Call Lightning|Weather|360 yds|1 turn/level|1/2|Bolts from a stormy sky strike for 2d8 +1d8 per level
Continual Light|Sun|120 yds|Permanent|Special|A light as bright as day that lasts until dispelled
Cure Blindness or Deafness|Healing|Touch|Permanent|Special|Restores lost sight or hearing
Cure Disease|Healing|Touch|Permanent|None|Drives out disease from the creature touched
Dispel Magic|Protection|60 yds|Special|None|Ends spells and suppresses magic within an area
Prayer|Combat|0|1 rd/level|None|Allies gain and enemies lose one on attacks and saves
Protection From Fire|Elemental (Fire)|Touch|Special|None|Absorbs fire damage or grants immunity to normal fire
Remove Curse|Protection|Touch|Permanent|Special|Breaks a curse on an object or creature
Speak With Dead|Divination|1|Special|Special|The spirit of a corpse answers a few questions""",
    4: """Cure Serious Wounds|Healing|Touch|Permanent|None|A touch that heals 2d8+1 points of damage
Detect Lie|Divination|30 yds|1 rd/level|Neg.|Reveals when the subject speaks a deliberate falsehood
Divination|Divination|0|Special|None|Gives useful advice about a particular goal
Free Action|Charm|Touch|1 turn/level|None|The recipient moves normally despite magic that binds
Neutralize Poison|Healing|Touch|Permanent|None|Cancels poison in a creature or object
Protection From Evil, 10' Radius|Protection|Touch|1 turn/level|None|A protection from evil that shelters the whole party
Sticks to Snakes|Plant|30 yds|2 rds/level|None|Turns sticks into snakes that obey the priest
Tongues|Divination|0|1 rd/level|None|The priest speaks and understands any language""",
    5: """Commune|Divination|0|Special|None|The priest asks the deity a few yes or no questions
Cure Critical Wounds|Healing|Touch|Permanent|None|A touch that heals 3d8+3 points of damage
Dispel Evil|Protection|Touch|1 rd/level|Neg.|Drives evil creatures from other planes back home
Flame Strike|Combat|60 yds|Instantaneous|1/2|A column of holy fire deals 6d8 damage
Insect Plague|Animal|120 yds|2 rds/level|None|A vast cloud of stinging insects drives creatures away
Plane Shift|Astral|Touch|Permanent|Neg.|Moves creatures to another plane of existence
Raise Dead|Necromantic|30 yds|Permanent|Special|Restores life to someone dead no more than a day per level
True Seeing|Divination|Touch|1 rd/level|None|The recipient sees things as they truly are""",
    6: """Blade Barrier|Guardian|30 yds|3 rds/level|Special|A wall of whirling blades that shreds those passing
Find the Path|Divination|Touch|1 turn/level|None|Reveals the shortest way to a chosen place
Heal|Healing|Touch|Permanent|None|Cures all but a few points of damage and most ailments
Heroes' Feast|Creation|10 yds|1 hour|None|A banquet that heals and fortifies those who eat
Speak With Monsters|Divination|0|2 rds/level|None|The priest converses with any living creature
Word of Recall|Summoning|0|Special|None|Whisks the priest back to a prepared sanctuary""",
    7: """Earthquake|Elemental (Earth)|120 yds|1 rd|None|A local tremor that cracks ground and topples buildings
Gate|Summoning|30 yds|Special|None|Opens a way to another plane and calls a powerful being
Holy Word|Combat|0|Special|None|A word of power that stuns, slays or banishes lesser beings
Regenerate|Necromantic|Touch|Permanent|None|Lost limbs and organs grow back over a few turns
Restoration|Necromantic|Touch|Permanent|None|Returns levels and abilities drained away
Resurrection|Necromantic|Touch|Permanent|None|Restores life to someone long dead""",
}

# Real macros in the script language for a few spells; "[SPELLTARGET]" becomes the
# target text, Send() speaks in the room.
MACROS = {
    ("Mage", "Magic Missile"): [
        "'One missile, and one more for every two levels past the first, five at most:",
        "nMissiles = FLOOR( ( CurrentChar.Level1 + 1 ) / 2 ):",
        "if( nMissiles > 5, nMissiles = 5, 0 ):",
        "nDmg = RollDice( nMissiles, 4 ) + nMissiles:",
        "",
        'Send("[Points at " + [SPELLTARGET] + " and " + nMissiles + " darts of force strike home for " + nDmg + " damage]")'],
    ("Mage", "Fireball"): [
        "'One die per level, no more than ten:",
        "nDice = CurrentChar.Level1:",
        "if( nDice > 10, nDice = 10, 0 ):",
        "nDmg = RollDice( nDice, 6 ):",
        "",
        'Send("[Hurls a glowing bead at " + [SPELLTARGET] + " and it bursts into flame for " + nDmg + " damage, half on a save]")'],
    ("Mage", "Lightning Bolt"): [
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
}

HEADER = ["Level", "Spell", "Spl Pts", "School", "Range", "Duration", "Saving Throw", "Description",
          "Macro"]


def write_spells(file_name, kind, spells):
    rows = []
    for level, block in spells.items():
        for line in block.splitlines():
            name, school, rng, duration, save, text = line.split("|")
            macro = script_line(MACROS[(kind, name)]) if (kind, name) in MACROS else ""
            rows.append([str(level), name, str(spell_cost(level)), school, rng, duration, save, text,
                         macro])
    header = HEADER if kind == "Mage" else [h if h != "School" else "Sphere" for h in HEADER]
    write_table(file_name, header, rows)


def write_all():
    write_spells("MageSpells.DAT", "Mage", MAGE)
    write_spells("PriestSpells.DAT", "Priest", PRIEST)
