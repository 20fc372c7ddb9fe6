// Episode 1: First Steep. Wren docks at Zenquil Ring to judge the auction of the Ninth Leaf.
episode 1

// A new series opens the creator first; the name it takes continues at this element's target,
// so the first element only passes on.
continue

(overheard): "...manifest confirmed. Welcome to Zenquil Ring, Taster #ZQLPlayer_name#."
The customs booth smells of ozone and jasmine. Somewhere below your boots, a whole station is turning.
PLAYER (thinks): Three hundred kilometres above the Pacific, and they still make you queue.

computer SAMOVAR chat
SAMOVAR (comp): GOOD MORNING. I AM SAMOVAR, THE RING'S STEWARD. YOUR CABIN IS 9-TEA-4.
SAMOVAR (comp): THE NINTH LEAF AUCTION BEGINS AT 18:00. YOU ARE ITS SOLE TASTER. PLEASE DO NOT BE LATE.
  * Sole taster? No pressure, then. [ethos1 +1, emoji laugh]
  * Tell me about the Ninth Leaf. [plot +1]
  * I'm never late. [ethos2 +1]
SAMOVAR (comp): GROWN IN ZERO GRAVITY BY DR HESPER QIU. ONE HARVEST. NINE GRAMS. THERE WILL NEVER BE MORE.
PLAYER (comp): And I get to drink some of it.
computer SAMOVAR hangup
PLAYER (thinks): Nine grams. Worth more than this whole deck.

background 60001 at 2
The arrivals dock is a cathedral of glass. Freighters nose in like sleepy whales, and earth hangs blue above them all.
KETTLE (pet): *bwee-oop*
A small copper drone, shaped exactly like a teapot, bumps against your shin and refuses to leave.
PLAYER (happy): Well, hello. Are you the welcome committee?
KETTLE (pet): *bwoop.* *bwoop.*
  * Pat its lid [love3 +1, emoji heart]
  * Shoo it off gently [ethos2 +1]
The drone settles on your shoulder as if it has always lived there.
change PLAYER front1 57001

JUNO (happy): Don't mind the kettle. It adopts one passenger a month. Congratulations, you're this month's.
JUNO: Juno Okafor. I flew your shuttle in. You slept through the best docking of my career.
meet JUNO
PLAYER (surprised): That was you? I thought we'd hit a moon.
JUNO (flirty): We did hit a little bit of one. Nobody'll notice.
  * Flirt back: "Then I owe you a drink." [set flirted_juno, love2 +2, emoji heart]
  * "Please never fly me again." [ethos1 +1, emoji laugh]
  * "Do pilots usually hang around the dock?" [plot +1]
if flirted_juno: JUNO (shy): ...I'll hold you to that, Taster.
JUNO: Word of advice. Everyone on this ring wants something from that tea. Including me.
PLAYER: What do you want from it?
JUNO (neutral): To fly it down to earth on Friday and get paid. That's all. Really.
PLAYER (thinks): People who say "really" usually mean "mostly".

background 60002
The Concourse curls upward in both directions until it meets itself overhead. Tea houses, noodle stalls, a bank with no windows.
(overheard): "...forty million for the lot, and Marlowe still says it's cheap..."
(overheard): "...I heard Qiu hasn't been seen in a week..."
background at 6
A banner twenty metres long unrolls over the crowd: MARLOWE HOLDINGS PRESENTS THE NINTH LEAF.
MARLOWE (happy): Ah! The taster! Auberon Marlowe. I own the station, the auction house, and most of the tea you'll ever drink.
MARLOWE: You will find the Ninth Leaf extraordinary. You will say so, publicly, tonight.
  * "I'll say what it tastes like." [set told_marlowe, ethos1 +2]
  * "Of course, Mr Marlowe." [set lied_marlowe, ethos2 +2]
if told_marlowe: MARLOWE (angry): Honesty. How refreshing. How expensive.
if lied_marlowe: MARLOWE (happy): A reasonable person. We shall be friends.
MARLOWE: My security chief will escort you. We take no chances with nine grams.

PLAYER (thinks): An escort. Wonderful. I wonder who they'll send.
love gender
love pick
  @sets likes_men, likes_women

// The game keeps the chief's record as the book writes it; a chosen woman is restyled here.
if likes_women
  change VAEL gender: female
  change VAEL face 35014
  change VAEL body 45014
  change VAEL fronthair 15009
  change VAEL backhair 25009
  change VAEL outfit 55045
end

if likes_men: VAEL (neutral): Vael Ardent. Chief of Security. You'll be within three metres of me until that auction closes.
if likes_women: VAEL (neutral): Vael Ardent. Chief of Security. You'll be within three metres of me until that auction closes.
meet VAEL
PLAYER (surprised): Three metres? Do I get to visit the bathroom alone?
VAEL (happy): Two point nine, then. I'm reasonable.
if likes_men: PLAYER (thinks): He's smiling with exactly one corner of his mouth. It's very annoying. It's very effective.
if likes_women: PLAYER (thinks): She's smiling with exactly one corner of her mouth. It's very annoying. It's very effective.
VAEL: Cabin first. You can't taste forty million in travel clothes.
  * "Is that an order, Chief?" [set flirted_vael, love1 +2, emoji heart]
  * "Lead on." [love1 +1]
  * "I'll dress how I like." [ethos1 +1, emoji angry]
if flirted_vael: VAEL (flirty): It's a strong suggestion. With a badge.

background 60004
Cabin 9-Tea-4 is small, round and spotless, with a porthole that shows the earth turning like a slow marble.
KETTLE (pet): *bwee?*
PLAYER (happy): Yes, you can stay. Don't scald anything.
wardrobe PLAYER outfit: What do you wear to taste the rarest tea alive?
  * Taster's whites [look 55050, set wore_whites]
  * Copper jacket [look 55051, set wore_copper]
  * Silver orbit gown [look 55055, price 18, set silver_gown]
// This book's wardrobe only reports the pick; the look is put on here.
if wore_whites: change PLAYER outfit 55050
if wore_copper: change PLAYER outfit 55051
if silver_gown
  change PLAYER outfit 55055
  (shake): Kettle makes a sound like a kettle. You take it as a compliment.
end
PLAYER (thinks): Right. Focus. Nine grams. One mouth. Mine.
collect 1 piece 0
  * Keep the brass tea leaf charm
  * Leave it on the shelf [set left_charm]
if left_charm: PLAYER (thinks): Somebody's lucky charm. Let them keep their luck; I'll make my own.
notify 10 coins: A welcome gift from the Ring: 10 coins!

background 60013
The tasting room hangs off the auction hall like a glass bubble. Everything in it is white except the kettle, which is black iron and older than the station.
OONA (angry): So they found someone. I'm Oona Lisk. I was supposed to be the taster, before Marlowe decided he wanted a face from Earth.
PLAYER (neutral): I didn't ask for the job.
OONA: Nobody ever asks. Let's see if you can taste, then. Warm-up round.
computer SAMOVAR chat
SAMOVAR (comp): A HINT IS AVAILABLE FOR THE WARM-UP ROUND. I SEE EVERYTHING IN THIS ROOM, INCLUDING THE ANSWER.
SAMOVAR (premium, green): Buy SAMOVAR's hint?
  @sale For 6 diamonds SAMOVAR paints the right answer green in the tasting challenge.
  * Buy the hint [price 6]
  * Trust my tongue [set trusted_tongue]
computer SAMOVAR hangup
OONA (challenge, timer 15): Three cups. Which one was rolled by hand on Earth, not by drones on the Ring?
  * The pale one, it tastes of nothing [ethos2 +1]
  * The smoky one, it's been fired twice [green, set won_tasting, igc +1, plot +1]
  * The sweet one, it's been sugared [ethos1 -1]
if trusted_tongue, won_tasting: OONA (surprised): Without SAMOVAR's hint, too?
if won_tasting: OONA (surprised): ...Fine. You can taste. I hate that.
if won_tasting: PLAYER (happy): Hand-rolled leaves break unevenly. They burn twice in a wok. You can hear it in the cup.
OONA (neutral): We'll see how you do with the real thing.
  * "Help me tonight. Two palates beat one." [set oona_ally, ethos1 +1]
  * "I don't need help." [set oona_rival, ethos2 +1]
if oona_ally: OONA (shy): ...I'll be in the second row. Blink twice if Marlowe makes you lie.
if oona_rival: OONA (angry): Then don't come crying when it tastes like lawn clippings.

background 60003
The auction hall. Three hundred bidders under a dome of stars, and every one of them is watching one glass case.
VAEL: Stay behind me. If anything happens, get down and let me work.
if likes_men: PLAYER (thinks): Behind him. Fine. It's a good view.
if likes_women: PLAYER (thinks): Behind her. Fine. It's a good view.
MARLOWE (happy): Ladies, gentlemen, syndicates! Tonight our taster opens the Ninth Leaf!
The case hisses open. Marlowe lifts out a tin the size of a matchbox and breaks its seal himself.
show 61001: The Ninth Leaf tin. Seal broken. Light, much too light.
PLAYER (surprised): It's... empty.
(shake): The hall explodes into three hundred voices at once.
MARLOWE (angry): Nobody leaves! SAMOVAR, seal the Ring!
(overheard): "...the doors... all the doors just locked..."
VAEL (angry): You. You're the only one who touched the case today besides him. Talk. Now.
PLAYER (timer 8): Vael is waiting. Think fast.
  * "Check the seal. It was cut before tonight." [set saw_frost, plot +2]
  * "I want a lawyer." [ethos2 +1]
  * "You think I'd steal tea I was about to drink?" [ethos1 +1, love1 +1]
if saw_frost: PLAYER: Look at the edge. Frost. Someone froze the seal open, took the leaves, and let it set again.
if saw_frost: VAEL (surprised): ...That's either very clever or a very good lie.
VAEL: Either way, you're not leaving my sight.

== interview ==
background 60006
The security office is a grey box of screens. On every one of them, the same empty tin turns slowly.
VAEL (sad): Forty million in leaves, and nine grams of it vanished out of a case I watched myself.
PLAYER (timecave): Where do you want to start?
  * The camera feed -> feed
  * The guest list -> guests
  * "I've seen enough. Let's talk." -> talk

== feed ==
> The feed shows the case all day: closed, closed, closed. At 16:03 the picture flickers for exactly nine seconds.
PLAYER (thinks): Nine seconds. Nine grams. Someone has a sense of humour.
-> interview

== guests ==
> The guest list has three hundred names. One of them has a line through it: DR HESPER QIU, the grower. Not attending.
PLAYER (thinks): The woman who grew the tea didn't come to see it sold?
-> interview

== talk ==
VAEL: You saw the frost. You saw the nine seconds. Either you're the thief, or you're the best help I've got.
  * "Help. Let me help." [set trusted_vael, love1 +2, emoji heart]
  * "I work alone." [ethos2 +1]
if trusted_vael: VAEL (happy): Then welcome to the worst night of my career, partner.
if flirted_vael, trusted_vael: VAEL (flirty): And keep the outfit. It distracts the suspects.

background 60011
The observation deck is empty at this hour. The station's shadow slides across the clouds below like a coin across a table.
VAEL (neutral): I come here when the Ring gets too loud. Which is always.
PLAYER: Why tea? Of all the things to guard in orbit.
VAEL (sad): Because the people up here can buy anything except something that can't be made again.
if likes_men: PLAYER (thinks): He says it like he's talking about more than tea.
if likes_women: PLAYER (thinks): She says it like she's talking about more than tea.
VAEL: Qiu grew it in the old greenhouse on the underside. I used to bring her coffee. She hated coffee.
PLAYER (happy): Naturally.
VAEL (happy): Naturally.
  * Stand a little closer [love1 +1, emoji heart]
  * Keep your three metres [ethos2 +1]
  * Ask where Qiu is now [plot +1]
VAEL (sad): I don't know where she is. That's what scares me.
KETTLE (pet): *bwoo...*
Kettle presses itself against the glass, its one eye fixed on a dark patch of hull below: the old greenhouse.
PLAYER (thinks): Even the teapot knows where to look.
(overheard): "Chief, Marlowe wants you. Now."
VAEL (angry): Of course he does. Go to your cabin, Taster. Lock the door.

phone chat JUNO
JUNO (comp): hey taster. heard the tin was empty. you ok?
JUNO (comp): the whole ring's locked down. my cargo slot is gone. marlowe's furious.
  * "I'm fine. Where are you?" [love2 +1]
  * "Did you take it, Juno?" [set trusted_juno, plot +1]
PLAYER (comp): Stay where you are.
JUNO (comp): i always do. come find me at dock 3 tomorrow. i know things.
computer JUNO hangup

background 60004 at 2
Back in your cabin, the earth has rolled into night. Kettle hums on the pillow.
journal: Day one. The Ninth Leaf is gone. Nine seconds, a frosted seal, and a grower who never came. I was hired to taste it. Now, apparently, I'm hired to find it.
PLAYER (thinks): Oona wanted the job. Marlowe wanted a liar. Juno wanted the cargo. And Vael...
if trusted_vael: PLAYER (thinks): ...Vael wants the truth. I think.
collect 1 piece 1
  * Pocket the frozen seal shard
  * Leave it for security [set left_seal]
if left_seal: PLAYER (thinks): Evidence stays where it fell. Vael can bag it in the morning.
(overheard): Somewhere in the walls, SAMOVAR hums a lullaby in a language no one speaks any more.
computer SAMOVAR chat
SAMOVAR (comp): TASTER. YOU ARE AWAKE. MY SENSORS SAY YOUR PULSE IS 94.
SAMOVAR (comp): I WAS NOT TOLD TO SEAL THE RING TONIGHT. I SEALED IT BEFORE I WAS TOLD. I DO NOT KNOW WHY.
  * "Who could make you do that?" [plot +1]
  * "Go to sleep, SAMOVAR." [ethos2 +1]
PLAYER (comp): We'll find out. Together.
computer SAMOVAR hangup
PLAYER (thinks): A station that locks its own doors. A steward that doesn't know why.
KETTLE (pet): *bwip.*
Kettle's lid rattles once, and its little eye dims to sleep.
rewards
next episode
