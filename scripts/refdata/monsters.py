"""The monster table: fixed columns the minion maker reads, then notes in our own words."""
import math
import re
from tables import write_table

# Creature|AC|Hit Dice (a number; a trailing + marks extra points)|Movement|Size|Attacks|Damage|
# Attack forms|Special attacks|Special defenses|MR %|Alignment|Intelligence|Notes
MONSTERS = """Aarakocra|7|1+|6, Fl 36|M|2|1d3|claw/claw 1d3/1d3 or weapon|Dive attack|Nil|0|NG|Average|Bird-folk of high mountain aeries
Ankheg|2|3|12, Br 6|L|1|3d6|bite 3d6|Acid squirt 8d4|Nil|0|N|Non|A burrowing insect that waits beneath fields
Ape, Carnivorous|6|5|12|L|3|1d4|claw/claw/bite 1d4/1d4/1d8|Rending|Nil|0|N|Low|A large, aggressive ape with a taste for meat
Basilisk|4|6+|6|M|1|1d10|bite 1d10|Petrifying gaze|Nil|0|N|Animal|An eight-legged lizard whose gaze turns flesh to stone
Bear, Black|7|3+|12|M|3|1d3|claw/claw/bite 1d3/1d3/1d6|Hug 2d4|Nil|0|N|Semi|A shy forest bear that fights when cornered
Bear, Brown|6|5+|12|L|3|1d6|claw/claw/bite 1d6/1d6/1d8|Hug 2d6|Nil|0|N|Semi|A powerful bear of wild hills and forests
Beetle, Fire|4|1+|12|S|1|2d4|bite 2d4|Nil|Nil|0|N|Non|A beetle whose glands glow with a reddish light
Beholder|0|11|Fl 3|M|1|2d4|bite 2d4|Magical eye rays|Anti-magic central eye|0|LE|Exceptional|A floating orb of many eyes and greater malice
Black Pudding|6|10|3|L|1|3d8|touch 3d8|Dissolves wood and metal|Splits when struck by edged weapons or lightning|0|N|Non|A creeping black ooze that eats through almost anything
Blink Dog|5|4|12|M|1|1d6|bite 1d6|Attacks from behind|Teleports at random|0|LG|Average|A clever dog that blinks from spot to spot
Bugbear|5|3+|9|L|1|2d4|weapon 2d4 or by weapon|Surprise|Nil|0|CE|Low|A large, hairy goblinoid that moves in near silence
Bulette|-2|9|14, Br 3|L|3|4d12|bite/claw/claw 4d12/3d6/3d6|Leaps|Nil|0|N|Animal|A land shark that bursts from the earth to feed
Carrion Crawler|3|3+|12|L|8|1d2|tentacles paralyze, bite 1d2|Paralysis|Nil|0|N|Non|A many-legged scavenger with paralyzing tentacles
Centaur|5|4|18|L|2|1d6|kick/kick 1d6/1d6 or weapon|Nil|Nil|0|CG|Average|Half human, half horse, guardians of the woods
Centipede, Giant|9|0.5|15|T|1|1d1|bite 1 plus poison|Poison|Nil|0|N|Non|A foot-long centipede with a weak poison
Chimera|6|9|9, Fl 18|L|6|1d3|claws and three heads 1d3/1d3/1d4/1d4/2d4/3d4|Fire breath 3d8|Nil|0|CE|Semi|Lion, goat and dragon heads on one winged body
Cockatrice|6|5|6, Fl 18|S|1|1d3|beak 1d3|Touch petrifies|Nil|0|N|Animal|A cock-lizard whose touch turns flesh to stone
Crocodile|5|3|6, Sw 12|L|2|2d4|bite/tail 2d4/1d12|Nil|Nil|0|N|Animal|A patient river hunter that drags prey under
Displacer Beast|4|6|15|L|2|2d4|tentacle/tentacle 2d4/2d4|Nil|Appears 3 ft from true place|0|LE|Semi|A six-legged panther that is never where it seems
Djinni|4|7+|9, Fl 24|L|1|2d8|fist 2d8|Whirlwind|Nil|0|CG|Average|A genie of the air bound to old bargains
Doppleganger|5|4|9|M|1|1d12|fist 1d12|Mimicry|Immune to sleep and charm|15|N|Very|A shapeshifter that takes the form of those it meets
Dragon, Black (Young)|3|11|12, Fl 30, Sw 12|L|3|1d6|claw/claw/bite 1d6/1d6/3d6|Acid breath|Nil|0|CE|Average|A cruel dragon of swamps and sunken ruins
Dragon, Blue (Young)|1|13|9, Fl 30, Br 4|H|3|1d8|claw/claw/bite 1d8/1d8/3d8|Lightning breath|Nil|0|LE|Very|A vain dragon of deserts and dry coasts
Dragon, Green (Young)|2|12|9, Fl 30, Sw 9|L|3|1d8|claw/claw/bite 1d8/1d8/2d10|Poison gas breath|Nil|0|LE|Very|A scheming dragon of old forests
Dragon, Red (Young)|0|14|9, Fl 30, Jp 3|H|3|1d10|claw/claw/bite 1d10/1d10/3d10|Fire breath|Nil|0|CE|Exceptional|The proudest and greediest of the evil dragons
Dragon, White (Young)|4|10|12, Fl 40, Sw 12|L|3|1d6|claw/claw/bite 1d6/1d6/2d8|Frost breath|Nil|0|CE|Low|A bestial dragon of ice and snow
Dragon, Gold (Young)|-1|15|12, Fl 40, Sw 12|H|3|1d10|claw/claw/bite 1d10/1d10/6d6|Fire or gas breath|Spells|20|LG|Genius|A wise dragon that often walks in human form
Dryad|9|2|12|M|1|1d4|knife 1d4|Charm person|Steps into trees|50|N|High|A shy tree spirit bound to a single oak
Dwarf|4|1|6|S|1|1d8|weapon 1d8|Nil|Save bonuses|0|LG|Very|A stout folk of the mountains, miners and smiths
Earth Elemental|2|8|6|L|1|4d8|fist 4d8|Strikes hard against things on the ground|+2 weapon to hit|0|N|Low|A walking mass of stone called from the elemental plane
Elf|5|1+|12|M|1|1d10|weapon 1d10|Bow and sword bonuses|Resists sleep and charm|90|CG|High|A graceful folk of forests and long memory
Ettercap|6|5|12|M|3|1d3|claw/claw/bite 1d3/1d3/1d8|Poison, webs|Nil|0|NE|Low|A spider-keeper that sets web traps in the woods
Ettin|3|10|12|H|2|2d8|club/club 2d8/3d6|Nil|Rarely surprised|0|CE|Low|A two-headed giant with a club in each hand
Fire Elemental|2|8|12|L|1|3d8|touch 3d8|Sets fires|+2 weapon to hit|0|N|Low|A roaring flame with a will, called from its plane
Gargoyle|5|4+|9, Fl 15|M|4|1d3|claw/claw/bite/horn 1d3/1d3/1d6/1d4|Nil|+1 weapon to hit|0|CE|Low|A winged stone-skinned brute that perches motionless
Gelatinous Cube|8|4|6|L|1|2d4|touch 2d4|Paralysis, surprise|Immune to many attacks|0|N|Non|A transparent cube that sweeps clean dungeon halls
Ghast|4|4|15|M|3|1d4|claw/claw/bite 1d4/1d4/1d8|Stench, paralysis|Undead immunities|0|CE|Very|A stronger kin of the ghoul whose stench sickens
Ghoul|6|2|9|M|3|1d3|claw/claw/bite 1d3/1d3/1d6|Paralysis|Undead immunities|0|CE|Low|A flesh-eating undead whose touch paralyzes
Giant, Cloud|2|16+|15|H|1|6d4|weapon 6d4|Hurls rocks|Surprised rarely|0|N|Average|A tall giant of mountain peaks and cloud castles
Giant, Fire|5|15+|12|H|1|2d10|weapon 2d10|Hurls rocks|Immune to fire|0|LE|Average|A soot-dark giant of volcanic halls
Giant, Frost|0|14+|12|H|1|2d8|weapon 2d8|Hurls rocks|Immune to cold|0|CE|Average|A pale giant of glaciers and arctic fortresses
Giant, Hill|3|12+|12|H|1|1d6|weapon 1d6+7|Hurls rocks|Nil|0|CE|Low|A dull, brutal giant of the foothills
Giant, Stone|0|14|12|H|1|1d8|weapon 1d8+8|Hurls rocks|Nil|0|N|Average|A grey-skinned giant at home among cliffs
Gnoll|5|2|9|L|1|2d4|weapon 2d4|Nil|Nil|0|CE|Low|A hyena-headed raider that travels in packs
Gnome|5|1|6|S|1|1d6|weapon 1d6|Nil|Save bonuses|0|NG|Very|A small, clever folk fond of gems and jokes
Goblin|6|1-1|6|S|1|1d6|weapon 1d6|Nil|Nil|0|LE|Low|A small, spiteful humanoid of caves and hills
Golem, Flesh|9|9|8|L|2|2d8|fist/fist 2d8/2d8|Nil|Magic weapons to hit|0|N|Non|A stitched body brought to life by magic
Golem, Stone|5|14|6|L|1|3d8|fist 3d8|Slow spell|Magic weapons to hit|0|N|Non|A carved giant of stone that obeys its maker
Gorgon|2|8|12|L|1|2d6|butt 2d6|Petrifying breath|Nil|0|N|Animal|An iron-scaled bull whose breath turns flesh to stone
Gray Ooze|8|3+|1|M|1|2d8|touch 2d8|Corrodes metal|Immune to fire and cold|0|N|Animal|A slimy puddle that eats through metal
Green Slime|9|2|0|S|0|0|none|Turns flesh to slime|Immune to most weapons|0|N|Non|A dripping green growth that consumes flesh
Griffon|3|7|12, Fl 30|L|3|1d4|claw/claw/bite 1d4/1d4/2d8|Nil|Nil|0|N|Semi|An eagle-lion that hunts horses above all prey
Halfling|7|1-1|6|S|1|1d6|weapon 1d6|Sling bonus|Save bonuses|0|LG|Very|A small, comfortable folk who love home and food
Harpy|7|3|6, Fl 15|M|3|1d3|claw/claw/weapon 1d3/1d3/1d6|Charming song|Nil|0|CE|Low|A vulture-woman who lures travelers with song
Hell Hound|4|6|12|M|1|1d10|bite 1d10|Fire breath|Immune to fire|0|LE|Low|A red-eyed hound of the lower planes that breathes fire
Hippogriff|5|3+|18, Fl 36|L|3|1d6|claw/claw/bite 1d6/1d6/1d10|Nil|Nil|0|N|Semi|A horse-eagle often tamed as a flying steed
Hobgoblin|5|1+|9|M|1|1d8|weapon 1d8|Nil|Nil|0|LE|Average|A disciplined goblinoid soldier
Homunculous|6|2|6, Fl 18|T|1|1d3|bite 1d3|Sleep bite|Nil|0|Any|Average|A tiny winged servant made by a wizard
Hydra, 5 Heads|5|5|9|H|5|1d6|bites 1d6 each|Nil|Nil|0|N|Semi|A many-headed reptile; each head is a separate foe
Imp|2|2|6, Fl 18|T|1|1d4|tail 1d4|Poison|Regenerates, silver or magic to hit|25|LE|Average|A tiny devil that serves evil spellcasters
Invisible Stalker|3|8|12, Fl 12|L|1|4d4|fist 4d4|Surprise|Invisible|30|N|High|An unseen hunter summoned to carry out a task
Kobold|7|0.5|6|S|1|1d6|weapon 1d6|Nil|Nil|0|LE|Average|A small, scaly humanoid of tunnels and traps
Lamia|3|9|24|M|1|1d4|touch drains wisdom|Illusions, charm|Nil|0|CE|High|A desert temptress with the body of a lion
Lich|0|11+|6|M|1|1d10|touch 1d10|Paralysis, spells|+1 weapon to hit|0|Any evil|Supra|A wizard who traded death for undeath
Lizard Man|5|2+|6, Sw 12|M|3|1d2|claw/claw/bite 1d2/1d2/1d6|Nil|Nil|0|N|Low|A reptilian swamp dweller, primitive and fierce
Lycanthrope, Werewolf|5|4+|12|M|1|2d4|bite 2d4|Surprise|Silver or magic to hit|0|CE|Average|A cursed human who becomes a wolf by night
Lycanthrope, Wererat|6|3+|12|M|1|1d8|weapon 1d8|Surprise|Silver or magic to hit|0|LE|Very|A cursed human who becomes a giant rat
Manticore|4|6+|12, Fl 18|H|3|1d3|claw/claw/bite 1d3/1d3/1d8|Tail spikes|Nil|0|LE|Low|A lion with bat wings and a spiked tail
Medusa|5|6|9|M|1|1d4|snake bite 1d4 poison|Petrifying gaze|Nil|0|LE|Very|A woman with snakes for hair whose gaze turns to stone
Minotaur|6|6+|12|L|2|2d4|butt/bite 2d4/1d4 or weapon|Charge|Never lost in mazes|0|CE|Low|A bull-headed giant that haunts labyrinths
Mummy|3|6+|6|M|1|1d12|fist 1d12|Rotting disease, fear|Magic weapons to hit|0|LE|Low|An embalmed corpse animated to guard a tomb
Naga, Guardian|3|11|15|H|2|1d6|bite/constrict 1d6/2d4|Poison spit, spells|Nil|0|LG|Very|A serpent with a human face that guards holy places
Nightmare|-4|6+|15, Fl 36|L|3|2d4|hoof/hoof/bite 2d4/2d4/2d4|Smoke|Nil|0|NE|Very|A black steed of fire that carries evil riders
Ogre|5|4+|9|L|1|1d10|weapon 1d10|Nil|Nil|0|CE|Low|A large, greedy brute that preys on travelers
Ogre Mage|4|5+|9, Fl 15|L|1|1d12|weapon 1d12|Spells|Regenerates|0|LE|Average|A magic-using ogre that flies and turns invisible
Orc|6|1|9|M|1|1d8|weapon 1d8|Nil|Nil|0|LE|Low|A brutish raider that hates elves and daylight
Otyugh|3|7|6|L|3|1d8|tentacle/tentacle/bite 1d8/1d8/2d4|Disease|Rarely surprised|0|N|Average|A filth-eater that lurks in refuse pits
Owlbear|5|5+|12|L|3|1d6|claw/claw/bite 1d6/1d6/2d6|Hug 2d8|Nil|0|N|Low|A savage cross of owl and bear
Pegasus|6|4|24, Fl 48|L|3|1d8|hoof/hoof/bite 1d8/1d8/1d3|Nil|Nil|0|CG|Average|A winged horse that serves only the good
Purple Worm|6|15|9, Br 9|G|2|2d12|bite/sting 2d12/2d4|Swallows whole, poison|Nil|0|N|Non|A vast burrowing worm that swallows prey whole
Rakshasa|-4|7|15|M|3|1d3|claw/claw/bite 1d3/1d3/1d4+1|Illusion, spells|+1 weapon to hit|0|LE|Very|A tiger-headed fiend that wears other faces
Rat, Giant|7|0.5|12, Sw 6|T|1|1d3|bite 1d3|Disease|Nil|0|N|Semi|An oversized rat of sewers and cellars
Roc|4|18|3, Fl 30|G|2|3d6|claw/claw 3d6/3d6 or bite 4d6|Carries off prey|Nil|0|N|Animal|A bird so large it hunts elephants
Rust Monster|2|5|18|M|2|0|antennae rust metal|Rusts metal|Nil|0|N|Animal|A creature that devours iron and steel
Salamander|5|7+|9|M|2|2d6|spear/tail 1d6/2d6 plus heat|Heat|+1 weapon to hit, immune to fire|0|CE|High|A fiery snake-bodied being from the plane of fire
Shadow|7|3+|12|M|1|2d4|touch 2d4|Strength drain|Magic weapons to hit|0|CE|Low|A living shadow that drains strength
Shambling Mound|0|8|6|L|2|2d8|fist/fist 2d8/2d8|Suffocation|Immune to fire, grows from lightning|0|N|Low|A walking heap of rotting plants
Skeleton|7|1|12|M|1|1d6|weapon 1d6|Nil|Undead immunities|0|N|Non|Animated bones that obey a simple command
Spectre|2|7+|15, Fl 30|M|1|1d8|touch 1d8|Energy drain|Magic weapons to hit|0|LE|High|A restless spirit that drains life
Spider, Giant|4|4+|3, Wb 12|L|1|1d8|bite 1d8|Poison|Nil|0|CE|Low|A huge hunting spider that waits in its web
Stirge|8|1+|3, Fl 18|T|1|1d3|bite 1d3|Blood drain|Nil|0|N|Animal|A bird-like pest that drinks blood
Tiger|6|5+|12|L|3|2d5|claw/claw/bite 2d5/2d5/1d10|Rear claws|Rarely surprised|0|N|Semi|A striped great cat of jungles and marshes
Treant|0|7|12|H|2|2d8|fist/fist 2d8/2d8|Animates trees|Nil|0|CG|Very|A tree shepherd slow to anger and terrible when roused
Troll|4|6+|12|L|3|1d4|claw/claw/bite 1d4+4/1d4+4/2d6|Nil|Regenerates|0|CE|Low|A lanky, rubbery brute that only fire and acid can end
Umber Hulk|2|8+|6, Br 1|L|3|3d4|claw/claw/bite 3d4/3d4/1d10|Confusing gaze|Nil|0|CE|Average|A tunneling beast whose eyes confuse the mind
Unicorn|2|4+|24|L|3|1d6|hoof/hoof/horn 1d6/1d6/1d12|Charge|Immune to poison, charm and hold|0|CG|Average|A white horse with a spiral horn, shy and fierce
Vampire|1|8+|12, Fl 18|M|1|1d6|fist 1d6+4|Energy drain, charm|+1 weapon to hit, regenerates|0|CE|Exceptional|An undead noble who feeds on the living
Water Elemental|2|8|6, Sw 18|L|1|5d6|blow 5d6|Overturns boats|+2 weapon to hit|0|N|Low|A surging wave with a will of its own
Wight|5|4+|12|M|1|1d4|touch 1d4|Energy drain|Silver or magic to hit|0|LE|Average|A grave-haunting undead that drains life
Will O' Wisp|-8|9|Fl 18|S|1|2d8|shock 2d8|Nil|Immune to most spells|0|CE|Exceptional|A ghostly light that leads travelers to their deaths
Wolf|7|2+|18|S|1|1d4|bite 1d4+1|Nil|Nil|0|N|Semi|A pack hunter of forests and plains
Wolf, Dire|6|3+|18|M|1|2d4|bite 2d4|Nil|Nil|0|N|Semi|A larger and fiercer kin of the wolf
Worg|6|3+|18|M|1|2d4|bite 2d4|Nil|Nil|0|NE|Low|An evil wolf that goblins ride to war
Wraith|4|5+|12, Fl 24|M|1|1d6|touch 1d6|Energy drain|Silver or magic to hit|0|LE|Very|A bodiless undead shade that drains life
Wyvern|3|7+|6, Fl 24|G|2|2d8|bite/sting 2d8/1d6|Poison sting|Nil|0|NE|Low|A two-legged dragon kin with a poisoned tail
Yeti|6|4+|15|L|2|1d6|claw/claw 1d6/1d6|Hug, fright|Immune to cold|0|N|Average|A white-furred beast of snowy peaks
Zombie|8|2|6|M|1|1d8|fist 1d8|Nil|Undead immunities|0|N|Non|A slow, shambling corpse that obeys its maker
Zombie, Monster|6|6|9|L|1|4d4|fist 4d4|Nil|Undead immunities|0|N|Non|The animated corpse of a giant or ogre"""

HEADER = ["Creature", "AC", "Hit Dice", "THAC0", "Movement", "Size", "No. of Attacks", "Damage",
          "Attack Forms", "Special Attacks", "Special Defenses", "Magic Resistance", "Alignment",
          "Intelligence", "XP Value", "Picture", "Notes"]

# Experience by hit dice, before the extra awarded for special abilities.
XP_BY_HD = [7, 15, 35, 65, 120, 175, 270, 420, 650, 975, 1400, 2000, 3000, 4000, 5000, 6000, 7000,
            8000, 9000]


def thac0(hd):
    if hd < 1:
        return 20
    return max(1, 21 - 2 * math.ceil(hd / 2))


def write_all():
    rows = []
    for line in MONSTERS.splitlines():
        (name, ac, hd_text, move, size, attacks, damage, forms, special, defenses, mr, align, intel,
         notes) = line.split("|")
        if hd_text.endswith("-1"):  # a die less one point counts as one die less
            hd = int(hd_text[:-2]) - 0.5
            dice = hd_text[:-2]
        else:
            extra = hd_text.endswith("+")
            dice = hd_text.rstrip("+")
            hd = float(dice) + (0.5 if extra else 0)
        bonus = 0 if special == "Nil" else 1
        xp = XP_BY_HD[min(len(XP_BY_HD) - 1, math.ceil(hd))] * (2 if bonus else 1)
        picture = re.sub(r"[^A-Za-z0-9]", "", name) + ".png"
        rows.append([name, ac, dice, str(thac0(hd)), move, size, attacks, damage, forms, special,
                     defenses, mr, align, intel, str(xp), picture, notes])
    if len(rows) < 100:
        raise ValueError(f"only {len(rows)} monsters")
    write_table("Monsters.DAT", HEADER, rows)
