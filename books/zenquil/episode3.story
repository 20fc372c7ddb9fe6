// Episode 3: Sector Nine. The hydroponic undercity, and the grower who left a trail of leaves.
episode 3

// The game keeps the chief's record as the book writes it; a chosen woman is restyled here.
if ep1.likes_women
  change VAEL gender: female
  change VAEL face 35014
  change VAEL body 45014
  change VAEL fronthair 15009
  change VAEL backhair 25009
  change VAEL outfit 55045
end
if ep1.wore_whites: change PLAYER outfit 55050
if ep1.wore_copper: change PLAYER outfit 55051
if ep1.silver_gown: change PLAYER outfit 55055

change PLAYER front1 57001

background 60004
Day three of the lockdown. The Ring has started rationing hot water. Nobody is rationing gossip.
computer SAMOVAR chat
SAMOVAR (comp): GOOD MORNING. SECTOR NINE IS CLOSED. I HAVE BEEN TOLD TO SAY THAT SECTOR NINE IS CLOSED.
  * "Who told you?" [plot +1]
  * "And what do you say?" [ethos1 +1]
SAMOVAR (comp): I SAY THE MAINTENANCE SHAFT ON DECK 14 IS UNLOCKED. I SAY NOTHING ELSE.
PLAYER (comp): Thank you, SAMOVAR.
SAMOVAR (comp): YOU ARE WELCOME. I HAVE NOT SAID ANYTHING.
computer SAMOVAR hangup
if ep2.premium_cockpit: PLAYER (thinks): I've seen those greenhouse lights from outside. Juno's lap was worth every diamond.

background 60007
The hydroponic terraces fall away beneath the decks like a green waterfall turned on its side. Mist. Dripping. A smell of wet earth you haven't smelled since Earth.
VAEL (happy): I used to work this terrace. Row forty. Mint and lemongrass.
if ep1.likes_men: PLAYER (thinks): He touches every leaf as we pass, like greeting old friends.
if ep1.likes_women: PLAYER (thinks): She touches every leaf as we pass, like greeting old friends.
if ep2.shared_tea: VAEL: Okafor was right about the spiders, by the way. Don't tell her.
(overheard): Something skitters in the lemongrass. Something with a lot of legs.
KETTLE (pet): *bweeeeee*
PLAYER (surprised): Kettle! Come back! Those are the size of dinner plates!
VAEL (happy): They're vegetarian. Mostly.
  * Hold Vael's arm "for balance" [set flirted_vael, love1 +2, emoji heart]
  * March ahead bravely [ethos1 +1]
  * Pick up the spider [ethos2 +1, emoji wow]
if flirted_vael: VAEL (flirty): For balance. Of course.
VAEL: Sector nine is through the old pump station. Keep your light low.

background 60008
Under the terraces lies a whole town nobody told the tourists about: the undercity. Stalls built from crates, lanterns grown from bioluminescent moss, workers in gumboots.
(overheard): "...Qiu? Haven't seen her. Haven't seen her *officially*..."
(overheard): "...fresh leaves, real leaves, grown in muck like God intended..."
OONA (surprised): You two. Of course. Everyone ends up down here eventually.
if ep2.told_marlowe: OONA (happy): I heard you refused to smile for Marlowe. The undercity likes you already.
if ep2.lied_marlowe: OONA (neutral): I heard you promised Marlowe your smile. The undercity doesn't trust smiles.
OONA: The grower's people are here. They'll talk to a taster. They won't talk to a badge.
VAEL (angry): I'm not leaving the Taster alone.
PLAYER (timecave): Who do you talk to first?
  * The tea-seller with green hands -> seller
  * The boy selling moss lanterns -> lanterns
  * "Vael, wait here. I'm going in." -> alone

== seller ==
> The tea-seller's hands are stained green to the wrist. "Qiu gave us cuttings," she says. "The Ninth Leaf wasn't the only harvest. It was the only one Marlowe knew about."
PLAYER (thinks): There's more of it. Growing, somewhere, right now.
-> undercity_choice

== lanterns ==
> The boy holds up a lantern. Inside the moss is a single pressed leaf, silver-green. "The Doc pays in these. She's in the pump house. Don't tell."
PLAYER (thinks): The pump house. Sector nine.
-> undercity_choice

== undercity_choice ==
PLAYER (timecave): Anyone else?
  * The tea-seller again -> seller
  * The lantern boy again -> lanterns
  * "I've heard enough." -> alone

== alone ==
VAEL (sad): Fine. Five minutes. Then I come in with the whole of security behind me.
PLAYER (happy): Security is you and a clipboard.
VAEL (happy): A very threatening clipboard.
collect 1 piece 4
  * Buy the silver-green moss lantern
  * Leave it for the boy [set left_lantern]
if left_lantern: The lantern boy grins and tucks the lantern back under his stall, as if he knew you would.

background 60008 at 6
Deeper in the undercity, the stalls give way to a noodle bar built into an old airlock. Someone waves a chopstick at you.
JUNO (happy): Taster! Over here! Best broth on the Ring, and nobody up top knows it exists.
PLAYER (surprised): Juno? What are you doing down here?
JUNO (neutral): Eating. Also hiding from Marlowe's accountants. Sit.
if ep1.flirted_juno: JUNO (flirty): You still owe me that drink. Broth counts.
The broth is dark, peppery and full of things you decide not to name.
JUNO: Listen. I grew up down here. My mum ran this bar. Qiu paid for my flight school with leaves.
PLAYER: So you know her.
JUNO (sad): Everyone down here knows her. Nobody up top ever asked.
  * "Why didn't you tell me?" [ethos2 +1]
  * "Then help me find her." [love2 +2]
  * Slide your last dumpling onto her plate [love2 +1, emoji heart]
JUNO (shy): ...You're strange for a taster. I like strange.
JUNO: Pump house. End of the pipe row. Knock twice, then once. She hates people who knock three times.
PLAYER (happy): Noted.
JUNO (neutral): And, Taster. Whatever she tells you, don't tell the badge. Not yet.
if ep1.likes_men: PLAYER (thinks): She means Vael. She thinks he's still Marlowe's.
if ep1.likes_women: PLAYER (thinks): She means Vael. She thinks she's still Marlowe's.
KETTLE (pet): *bwip!*
Kettle has stolen one of Juno's dumplings. Nobody has the heart to take it back.

background 60012
The pump house hums like a throat. Pipes as thick as trees run up into the dark, and every surface is furred with pale frost.
PLAYER (thinks): The frost again. This is where it comes from.
A door of riveted steel. A speaker grille beside it, and a handwritten sign: STATE YOUR NAME. BE HONEST. I'LL KNOW.
HESPER (shadow): (a thin shape moves behind the frosted porthole of the door, and stops, listening)
input: State your name
background 60012 at 6
(overheard): "...you're the taster. Come in. Wipe your feet."
The door swings open onto a laboratory that looks like it was abandoned in a hurry, and then lived in by somebody who refused to leave.
PLAYER (thinks): Jars. Notes. Something moved in the corner. Find what Hesper left for me before whoever else comes.
hidden objects
PLAYER (surprised): A key shaped like a tea leaf, tucked inside a jar of dried mint. It's warm.
HESPER (neutral): You found the greenhouse key. Most people find the spider jar first.
HESPER (happy): Dr Hesper Qiu. Grower, thief, and the rudest woman on the Ring. You must be #ZQLPlayer_name#.
  * "Doctor Qiu. Everyone's looking for you." [set found_hesper, plot +1]
  * "You're the thief." [set found_hesper, ethos2 +1]
PLAYER (surprised): You stole your own tea.
HESPER (angry): I saved my own tea. Marlowe was going to sell nine grams to nine vaults. Nobody was ever going to drink it.
HESPER: So I froze the seal, took the leaves, and left him a tin full of air. He's been selling air ever since.
  * "You set off a lockdown. People are frightened." [ethos1 +2]
  * "That's the most beautiful crime I've ever heard of." [ethos2 +2, emoji wow]
  * "Where is the tea now?" [plot +2]
HESPER (sad): That's the trouble. I don't have it any more.
PLAYER (surprised): Then who does?
HESPER: Whoever wore my frost gloves in your Concourse yesterday. They took them from this lab two nights ago. And they took the leaves with them.
if ep2.kept_sample: PLAYER: I have a pinch of the dust. From the vault floor.
if ep2.kept_sample: HESPER (happy): Give it here. ...Yes. Pine, honey, rain. That's my girl. That's the Leaf.
if ep2.kept_sample: HESPER: With this I can tell you where the rest of it is. The Leaf remembers where it's been.

flashback start
> Eleven years ago. A greenhouse made of old fuel tanks. A young Hesper Qiu plants nine seeds in zero gravity, and they grow in spirals.
HESPER (happy): Grow any way you like. Nobody up here is going to tell you which way is down.
if ep1.likes_men: > A teenage boy with muddy knees holds the watering can. He will grow up to be Vael Ardent.
if ep1.likes_women: > A teenage girl with muddy knees holds the watering can. She will grow up to be Vael Ardent.
flashback end
HESPER (neutral): Sit. You're a taster, so taste. I want to know what you're made of.
Hesper pours from a dented flask into a cup made from a seed pod. The tea is the colour of a bruise and smells of smoke and violets.
PLAYER (thinks): Roasted barley. Violet leaf. And underneath, something that doesn't belong on Earth at all.
  * "There's Ninth Leaf in this. A trace." [plot +2, set won_tasting, emoji wow]
  * "It's barley tea. Very good barley tea." [ethos2 +1]
  * "I'd rather not drink strange things in strange labs." [ethos1 +1]
if won_tasting: HESPER (happy): A trace. One leaf in a litre. Marlowe's tasters couldn't find it in a cup of pure Leaf. You'll do.
HESPER: The Leaf grows in spirals because nothing up here tells it which way is down. It tastes of wherever it's been. That's why nobody can fake it.
PLAYER: So whoever has it can't pass off a fake at the gala.
HESPER (angry): Not in front of you, they can't. That's why they'll want you gone before the tasting.
PLAYER (surprised): Gone?
HESPER (neutral): Gone. Bribed, frightened, or poisoned. Drink nothing at that gala that you didn't pour yourself.
KETTLE (pet): *bwee.*
HESPER (happy): Your teapot agrees with me. Clever teapot. I built that model, you know. Years ago.
PLAYER (surprised): You built Kettle?
HESPER: I built forty. Only one of them ever liked people. Looks like it found its person.
HESPER (sad): Ardent was my best student. Then Marlowe bought the greenhouse and my student bought a badge.
PLAYER (thinks): Vael never said it was Hesper who taught them.
HESPER: The gala is tomorrow night. Marlowe will show a tin he says is the Ninth Leaf. It won't be. But the real tin will be in that room, because the thief wants to sell it to the highest bidder there.
HESPER: Promise me something, Taster. When you find it, it doesn't go into another vault. It goes into a cup.
  * "I promise. It gets drunk." [set promised_hesper, ethos1 +2, emoji heart]
  * "I can't promise that." [ethos2 +1]
if promised_hesper: HESPER (happy): Then I'll plant the next nine seeds tonight. Go.
(shake): The steel door booms under a fist.
VAEL (angry): Taster! Five minutes were up four minutes ago!
HESPER (surprised): ...Is that who I think it is?
if ep1.likes_men: VAEL (surprised): ...Doc? It's me. Vael.
if ep1.likes_women: VAEL (surprised): ...Doc? It's me. Vael.
HESPER (sad): My gardener. Still wearing Marlowe's badge.
VAEL (sad): I looked for you every night for a week.
  * Let them talk [love1 +1, ethos1 +1]
  * "We don't have time. The gala." [plot +1]
HESPER: Tomorrow, then. All of us. Even the badge.
notify 20 coins: Hesper Qiu found! SAMOVAR quietly pays 20 coins.

background 60007 at 6
The terraces again, on the long climb home. The lamps have dimmed for the station's night.
VAEL (neutral): I should have told you about the Doc.
PLAYER: Why didn't you?
VAEL (sad): Because you'd have asked why I stopped growing. And I'd have had to say: because I was a coward, and Marlowe paid.
  * "You're here now. That counts." [love1 +2, set trusted_vael, emoji heart]
  * "Yes. You should have told me." [ethos2 +1]
if trusted_vael: VAEL (shy): ...Thank you.
if ep1.flirted_vael, trusted_vael: VAEL (flirty): And for the record, I'd have told you sooner if you weren't so distracting.
phone chat JUNO
JUNO (comp): taster. they're loading a freighter at dock 3 for friday. not mine. marlowe's.
JUNO (comp): one small crate, sealed cold. guess what's cold on this station.
  * "The Leaf." [plot +1, set trusted_juno]
  * "Your heart, Juno?" [love2 +2, set flirted_juno, emoji laugh]
if flirted_juno: JUNO (comp): ha. ha. come to the gala and find out.
PLAYER (comp): See you tomorrow night.
computer JUNO hangup
journal: Day three. Hesper Qiu stole the Leaf to save it, and someone stole it from her. The thief wore her frost gloves. Tomorrow, at the gala, they'll try to sell it. Vael was her gardener. Juno says a cold crate is waiting at dock 3.
collect 1 piece 5
  * Keep the greenhouse key
  * Give it back to Hesper [set returned_key]
if returned_key: PLAYER (thinks): Hesper's key is back on Hesper's string. Whatever happens at the gala, her garden stays locked.
if promised_hesper: PLAYER (thinks): I promised Hesper a cup, not a vault. I keep my promises.
if found_hesper: PLAYER (thinks): Hesper is safe, for tonight. Whoever has her gloves is not.
if won_tasting: PLAYER (thinks): One leaf in a litre. I found it. Whoever is faking the Leaf tomorrow won't fool me.
KETTLE (pet): *bwoo.*
PLAYER (thinks): Tomorrow I need a dress, a plan, and a very steady pair of hands.
rewards
next episode
