"""Equipment tables (file names begin with "Equip"): COST, WEIGHT, PICTURE, DAMAGE, AC."""
from tables import write_table, picture


# Item|Cost|Weight (lb)|Size|Type|Speed|Damage (S-M)|Damage (L)|Proficiency
WEAPONS = """Battle Axe|5 gp|7|M|S|7|1d8|1d8|Battle Axe
Hand Axe|1 gp|5|M|S|4|1d6|1d4|Hand Axe
Bastard Sword|25 gp|10|M|S|6|2d4|2d8|Bastard Sword
Broad Sword|10 gp|4|M|S|5|2d4|1d6+1|Broad Sword
Long Sword|15 gp|4|M|S|5|1d8|1d12|Long Sword
Short Sword|10 gp|3|S|P|3|1d6|1d8|Short Sword
Two-Handed Sword|50 gp|15|L|S|10|1d10|3d6|Two-Handed Sword
Scimitar|15 gp|4|M|S|5|1d8|1d8|Scimitar
Dagger|2 gp|1|S|P|2|1d4|1d3|Dagger
Knife|5 sp|0.5|S|P/S|2|1d3|1d2|Knife
Club|0 gp|3|M|B|4|1d6|1d3|Club
Mace|8 gp|10|M|B|7|1d6+1|1d6|Mace
Morning Star|10 gp|12|M|B|7|2d4|1d6+1|Morning Star
Flail|15 gp|15|M|B|7|1d6+1|2d4|Flail
Warhammer|2 gp|6|M|B|4|1d4+1|1d4|Warhammer
Quarterstaff|0 gp|4|L|B|4|1d6|1d6|Quarterstaff
Spear|8 sp|5|M|P|6|1d6|1d8|Spear
Trident|15 gp|5|L|P|7|1d6+1|3d4|Trident
Halberd|10 gp|15|L|P/S|9|1d10|2d6|Halberd
Glaive|6 gp|8|L|S|8|1d6|1d10|Glaive
Heavy Horse Lance|15 gp|15|L|P|8|1d8+1|3d6|Lance
Military Pick|8 gp|6|M|P|7|1d6+1|2d4|Pick
Whip|1 sp|2|M|-|8|1d2|1|Whip
Light Crossbow|35 gp|7|M|-|7|1d4|1d4|Light Crossbow
Heavy Crossbow|50 gp|14|M|-|10|1d4+1|1d6+1|Heavy Crossbow
Hand Crossbow|300 gp|3|S|-|5|1d3|1d2|Hand Crossbow
Long Bow|75 gp|3|L|-|8|1d6|1d6|Long Bow
Short Bow|30 gp|2|M|-|7|1d6|1d6|Short Bow
Composite Long Bow|100 gp|3|L|-|7|1d6|1d6|Composite Long Bow
Composite Short Bow|75 gp|2|M|-|6|1d6|1d6|Composite Short Bow
Sheaf Arrows (12)|3 gp|2|S|P|-|1d8|1d8|Long Bow
Flight Arrows (12)|3 sp|2|S|P|-|1d6|1d6|Short Bow
Light Quarrels (12)|1 gp|1|S|P|-|1d4|1d4|Light Crossbow
Sling|5 cp|0.5|S|-|6|1d4+1|1d6+1|Sling
Dart|5 sp|0.5|S|P|2|1d3|1d2|Dart
Javelin|5 sp|2|M|P|4|1d6|1d6|Javelin
Throwing Axe|1 gp|5|M|S|4|1d6|1d4|Throwing Axe"""

# Item|Cost|Weight (lb)|AC|Notes
ARMOR = """Padded Armor|4 gp|10|8|Quilted cloth layers; noisy for thieves
Leather Armor|5 gp|15|8|Boiled and shaped leather
Studded Leather|20 gp|25|7|Leather set with metal rivets
Ring Mail|100 gp|30|7|Metal rings sewn onto leather
Hide Armor|15 gp|30|6|Thick furs and hides, bulky
Scale Mail|120 gp|40|6|Overlapping metal scales on a coat
Chain Mail|75 gp|40|5|Interlocking rings over padding
Splint Mail|80 gp|40|4|Metal strips riveted to a backing
Banded Mail|200 gp|35|4|Overlapping bands over chain and leather
Bronze Plate Mail|400 gp|45|4|Bronze plates over chain
Plate Mail|600 gp|50|3|Plates over chain mail
Field Plate|2000 gp|60|2|Fitted plates covering the whole body
Full Plate|4000 gp|70|1|Fully articulated suit, made to measure
Buckler|1 gp|3|9|Small shield, guards against one attacker
Small Shield|3 gp|5|9|Guards against two attackers
Medium Shield|7 gp|10|9|Guards against three attackers
Body Shield|10 gp|15|9|Large shield, guards against four attackers
Helmet, Great|30 gp|10|10|Encloses the head; limits sight and hearing"""

# Item|Cost|Weight (lb)|Notes
GEAR = """Backpack|2 gp|2|Holds about 50 pounds of gear
Bedroll|1 sp|5|For sleeping on hard ground
Belt Pouch, Large|1 gp|1|Holds small items at the waist
Candle|1 cp|0|Burns about an hour
Chain (10 ft)|30 gp|2|Strong iron links
Chest, Small|1 gp|15|Wooden box with a hasp
Crowbar|5 sp|5|For prying doors and lids
Fishing Net (10 ft sq)|4 gp|5|Also handy for trapping
Flint and Steel|5 sp|0|Strikes sparks to light fires
Grappling Hook|8 sp|4|Iron hook for climbing with rope
Hammer, Small|5 sp|2|For pitons and stakes
Holy Symbol, Silver|25 gp|1|Focus for a priest's prayers
Holy Water (vial)|25 gp|0.5|Burns undead that it splashes
Iron Pot|5 sp|2|For cooking over a campfire
Lantern, Hooded|7 gp|2|Sheds light 30 feet; shutters hide it
Lantern, Bullseye|12 gp|3|Throws a beam 60 feet
Lock, Good|100 gp|1|A sturdy lock for a door or chest
Magnifying Glass|100 gp|0|Useful for fine work and starting fires
Map or Scroll Case|8 sp|0.5|Leather tube that keeps papers dry
Mirror, Small Steel|10 gp|0|For looking around corners
Oil (flask)|6 cp|1|Lantern fuel; burns when thrown and lit
Piton|3 cp|0.5|Iron spike for climbing
Quiver|8 sp|1|Holds 12 to 20 arrows
Rations, Iron (1 week)|5 gp|7|Dried food that keeps for months
Rope, Hemp (50 ft)|1 gp|20|Ordinary strong rope
Rope, Silk (50 ft)|10 gp|8|Light and strong rope
Sack, Large|2 sp|0.5|Holds about 30 pounds
Spyglass|1000 gp|1|Brings distant things near
Thieves' Picks|30 gp|1|Tools for opening locks
Tinderbox|8 sp|0.5|Flint, steel and dry tinder in a box
Torch|1 cp|1|Burns about an hour, 15 feet of light
Waterskin|8 sp|1|Holds half a gallon
Whetstone|2 cp|1|Keeps blades sharp
Wineskin|8 sp|1|Holds about a gallon
Riding Horse|75 gp|0|A steady mount for travel
War Horse, Medium|225 gp|0|Trained to carry an armored rider in battle"""


def write_all():
    write_table("EquipWeapons.DAT",
                ["Item", "Cost", "Weight", "Size", "Type", "Speed Factor", "Damage", "Damage (L)",
                 "Proficiency", "Picture"],
                [line.split("|") + [picture(line.split("|")[0])] for line in WEAPONS.splitlines()])
    write_table("EquipArmor.DAT", ["Item", "Cost", "Weight", "AC", "Notes", "Picture"],
                [line.split("|") + [picture(line.split("|")[0])] for line in ARMOR.splitlines()])
    write_table("EquipGear.DAT", ["Item", "Cost", "Weight", "Notes", "Picture"],
                [line.split("|") + [picture(line.split("|")[0])] for line in GEAR.splitlines()])
