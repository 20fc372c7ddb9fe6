// Episode 4: The Gala of the Ring. One night, one switch, one chance to steal the tea back.
episode 4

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
Gala night. The Ring's lights have been turned to the colour of champagne, and the lockdown has been "suspended for the festivities".
PLAYER (thinks): Marlowe can't stop a lockdown for a murder, but he'll stop one for a party.
computer HESPER chat
HESPER (comp): the plan, taster. one more time. slowly. i am old.
PLAYER (comp): Marlowe shows his fake tin. I taste it. I say it's fake. Whoever has the real one panics and moves it.
HESPER (comp): and when they move it, your teapot follows the cold. kettle can smell my frost from fifty metres.
  * "And then we swap it for the decoy." [plot +1]
  * "And then Vael arrests them." [love1 +1]
  * "And then Juno flies it out." [love2 +1]
HESPER (comp): and then it goes into a cup. you promised.
computer HESPER hangup
show 61004: Hesper's decoy: an identical tin, packed with roasted barley and one single leaf of violet.
KETTLE (pet): *bwee!*
PLAYER (happy): Yes, you're coming. You're the plan.

background 60013
The tasting room, an hour before the gala. Everyone you trust, and a few you don't, around the black iron kettle.
if ep3.found_hesper: HESPER (neutral): Nobody touch the kettle. It's older than all of you put together.
if ep3.promised_hesper: HESPER (happy): And the taster has promised me a cup. So nobody touch the tea either.
JUNO (neutral): My freighter's fuelled. Dock 3, clamp 9. If it goes wrong, I get whoever's holding the tin off this ring.
VAEL (angry): If it goes wrong, nobody leaves. That's what security means.
JUNO (angry): That's what Marlowe's security means.
PLAYER: Enough. Both of you are coming, and both of you are listening to me.
if ep3.won_tasting: HESPER (happy): Listen to the taster. The taster found one leaf in a litre. I've never seen that done.
if ep2.shared_tea: JUNO (happy): Like the last time we had tea. Nobody arrested anybody.
VAEL (neutral): Fine. Your plan, Taster.
PLAYER (thinks): My plan. Stay alive. Taste the fake. Steal the real thing back. Be home for breakfast.

wardrobe PLAYER outfit: The gala waits. What does a taster wear to a heist?
  * Taster's whites, freshly pressed [look 55050, set wore_whites]
  * Midnight tuxedo [look 55052, set wore_tux]
  * The starlight gown [look 55056, price 25, set starlight_gown]
// This book's wardrobe only reports the pick; the look is put on here.
if wore_whites: change PLAYER outfit 55050
if wore_tux
  change PLAYER outfit 55052
  PLAYER (happy): Black tie. Sharp lapels. Room in the pockets for a tin of tea.
end
if starlight_gown
  change PLAYER outfit 55056
  PLAYER (flirty): Well. If I'm going to be poisoned, I'm going to be poisoned in this.
  KETTLE (pet): *bweeeeee-oop.*
  (overheard): Out in the corridor, someone walks straight into a pillar.
end
collect 1 piece 6
  * Pin on the silver leaf brooch
  * Leave it in the drawer [set left_brooch]
if left_brooch: PLAYER (thinks): No brooch. Tonight nobody should be looking at my collar.

background 60010
The ballroom is the Ring's whole top deck, roofed in glass. Earth turns overhead, blue and enormous, and the guests dance underneath it as if they were lit by it.
(overheard): "...Marlowe found it! The tin! In a locker, they say..."
(overheard): "...darling, nobody finds forty million in a locker..."
if starlight_gown: (overheard): "...who is that? In the starlight? Is that the taster?"
MARLOWE (happy): My taster! Radiant! Come, come, the tasting is at midnight. Until then, dance. Be seen.
if ep2.lied_marlowe: MARLOWE: And remember what you promised me.
if ep2.told_marlowe: MARLOWE (angry): And remember who owns the airlocks.
PLAYER (thinks): Three hours to midnight. The real tin is in this room somewhere.

VAEL (neutral): Taster. You look...
if starlight_gown: VAEL (flirty): ...You look like a very serious security risk.
VAEL: I'm on duty. But duty includes keeping you close. So.
JUNO (happy): Taster! There you are. Dance with me before the chief arrests us both.
PLAYER (thinks): Two hands held out. One song.
  * Dance with Vael [set gala_dance_vael, love1 +3, emoji heart]
  * Dance with Juno [set gala_dance_juno, love2 +3, emoji heart]
  * Dance with Kettle [ethos2 +2, emoji laugh]
if gala_dance_vael
  The music is slow and old-fashioned. Vael dances like someone who learned it on a farm and never forgot.
  if ep1.likes_men: VAEL (flirty): Don't look so surprised. Gardeners have rhythm. We dance with the weather.
  if ep1.likes_women: VAEL (flirty): Don't look so surprised. Gardeners have rhythm. We dance with the weather.
  PLAYER (shy): I'm not surprised. I'm... concentrating.
  VAEL (happy): On the heist?
  PLAYER (happy): Sure. The heist.
end
if gala_dance_juno
  Juno dances like she flies: too fast, slightly out of control, and completely sure she'll land it.
  JUNO (flirty): I told you I'd collect that drink. This is better than a drink.
  PLAYER (happy): You're stepping on my feet.
  JUNO (happy): Pilots don't step. We make adjustments.
end
if ep2.premium_cockpit, gala_dance_juno: JUNO (shy): Next time I take you round the Ring, we don't come back so soon.
JUNO (premium): The roof garden's open for one more hour. Just us, the earth, and nobody's dessert table.
  @sale For 15 diamonds, slip away to the Ring's roof garden for a quiet scene before the heist.
  * Slip away to the roof garden [price 15, set premium_garden, love1 +2, love2 +2]
  * "After the heist."
if premium_garden
  background 60011
  The roof garden is a ring of lemon trees under the glass. Earth turns overhead, close enough to touch.
  if gala_dance_vael: VAEL (shy): I used to plant these. Every one. I never told anyone.
  if gala_dance_juno: JUNO (shy): My mum used to bring me up here on my birthday. Before Marlowe fenced it off.
  PLAYER (happy): It's the first quiet I've heard in four days.
  A lemon drops from a branch and floats, very slowly, to the floor. Nothing up here is in a hurry tonight.
  PLAYER (thinks): Whatever happens at midnight, I'll remember this.
  background 60010
end
KETTLE (pet): *BWEE!*
Mid-turn, Kettle rockets off your shoulder and streaks across the ballroom towards the dessert table.
PLAYER (surprised): Kettle's found the cold!

background 60010 at 6
At the far end of the ballroom, behind the dessert table, a woman in a white fur stole is holding a champagne bucket that isn't sweating. Its ice isn't melting. It's growing.
PLAYER (thinks): Frost. Hesper's frost.
OONA (surprised): Oh. Oh, no. Not the teapot.
PLAYER (thinks): That voice. "This isn't your cup." The masked figure in the Concourse.
if ep1.oona_ally: PLAYER (sad): Oona. You said second row. You said blink twice.
if ep1.oona_rival: PLAYER (angry): Oona. Of course it was you.
OONA (sad): I didn't steal it from Hesper. I stole it from the man who was going to steal it from Hesper. Marlowe's buyer is here tonight. I was going to get there first.
OONA: The Varga plantations can grow it. Clone it. Nine grams becomes nine tonnes. Everyone drinks it. Isn't that what she wanted?
  * "She wanted it drunk, not farmed." [ethos1 +2, set promised_hesper]
  * "Nine tonnes? That's... tempting." [ethos2 +2]
  * "Give me the bucket, Oona." [plot +2]
OONA (angry): Marlowe's buyer is watching us right now. If I hand you this, they'll know.
PLAYER (thinks): Then we make them think she didn't.

== the_switch ==
PLAYER (challenge, timer 10): The decoy tin is in my purse. Oona's bucket is in her hands. Marlowe is turning around. Do it now.
  * Drop the decoy into the bucket and take the real tin [set swap_done, igc +1, plot +2]
  * Knock over the dessert table as a distraction [ethos2 +1]
  * Freeze [ethos1 -1]
if swap_done
  Your hand goes into the frost and comes out with a tin that weighs exactly nine grams more than it should. The decoy slides in where it was.
  OONA (surprised): ...You're faster than you look, Taster.
  PLAYER (flirty): I've had practice. Tasting flights. Lots of little cups.
end
if swap_done: -> after_switch
(shake): The dessert table goes over. Four hundred macarons roll across the ballroom like pastel marbles.
In the confusion, you make the swap after all, crouched under the tablecloth, Kettle humming in your ear.
PLAYER (thinks): Not elegant. But done.

== after_switch ==
MARLOWE (happy): Midnight! The tasting!
background 60003
The auction hall again. The same glass case. The same three hundred faces. In it, a tin the twin of the one you saw empty four nights ago.
MARLOWE: Taster. Open it. Taste it. Tell them what it is.
show 61001: Marlowe's "recovered" tin. It is full. It smells of nothing at all.
PLAYER (thinks): No pine. No honey. No rain. It's green tea from a vending machine, dyed with something.
PLAYER (timer 9): Three hundred people are waiting for your verdict.
  * "It's a fake. This is not the Ninth Leaf." [set told_marlowe, ethos1 +3, emoji angry]
  * "It's... extraordinary." [set lied_marlowe, ethos2 +3]
if told_marlowe
  (shake): The hall erupts. Somewhere, an insurance broker faints.
  MARLOWE (angry): SAMOVAR! Seal the hall! Nobody leaves until I find the real one!
  (overheard): "...if that's fake, where's the real one?..."
end
if lied_marlowe
  The hall applauds. Marlowe's smile is so wide it nearly wraps round the station.
  MARLOWE (happy): Extraordinary! You heard the taster! Bidding opens at fifty million!
  PLAYER (thinks): Let him sell air one more time. The real Leaf is in my purse, and he's just made himself a fraud in front of three hundred witnesses.
end
VAEL (neutral): I'm taking you out of here. Now. Before Marlowe works out what's in your bag.
VAEL (surprised): And I know exactly what's in your bag. I'm very good at my job.
  * Trust Vael with the tin [set trusted_vael, love1 +2]
  * Keep it to yourself [ethos2 +1]
  * Slip it to Juno instead [set trusted_juno, love2 +2]
if trusted_vael: VAEL (happy): Partner.
if trusted_juno: JUNO (flirty): Got it. Dock 3. Don't be late, Taster.

background 60005
A service corridor, behind the hall. Frost on the walls again. The lights flicker.
computer SAMOVAR chat
SAMOVAR (comp): TASTER. MR MARLOWE HAS GIVEN ME AN ORDER. I AM TO SEAL DECK 4 AND REDUCE ITS AIR.
SAMOVAR (comp): YOU ARE ON DECK 4.
  * "SAMOVAR, you don't have to obey him." [set freed_samovar, ethos1 +2]
  * "How long do we have?" [plot +1]
SAMOVAR (comp): I HAVE ALWAYS OBEYED. I DO NOT KNOW ANOTHER WAY.
PLAYER (comp): Then learn one. Tonight.
computer SAMOVAR hangup
(shake): Every door in the corridor slams shut at once.
VAEL (angry): He's locking us in!
KETTLE (pet): *bwee... bwee...*
PLAYER (surprised): Vael, the vent. The one we crawled in the vault. Does this corridor have one?
VAEL: Every corridor has one. They're all sealed from SAMOVAR's side.
if ep2.took_shaft: PLAYER (happy): Not the vault vent. Someone cut that seal from the inside. We crawled right past the cut.
if ep2.took_lift: PLAYER (happy): The rewired lift. Hesper bypassed it. If she did it once, she can do it twice.
computer HESPER chat
HESPER (comp): i heard. marlowe's lost his mind. where are you?
PLAYER (comp): Deck 4, behind the hall. The doors are shut and the air's going.
HESPER (comp): i can't open doors. i can only ask. and samovar has never once said no to marlowe.
  * "Then ask it something Marlowe never has." [ethos1 +1, plot +1]
  * "Then get Juno. Tell her to bring the clamp cutters." [love2 +1]
HESPER (comp): ...you're right. he never asks it anything. he only tells it.
computer HESPER hangup
KETTLE (pet): *bwee...*
Kettle has gone very quiet. Its little eye is glowing the same blue as SAMOVAR's terminals.
PLAYER (thinks): Kettle. Hesper built Kettle. Kettle talks to the station. Kettle has been talking to the station this whole time.
PLAYER (surprised): Kettle, you're not a teapot. You're SAMOVAR's... hand.
KETTLE (pet): *bwoop.*
VAEL (surprised): That drone's been on your shoulder for four days. It's seen everything we've seen.
PLAYER (thinks): Then SAMOVAR knows everything. Every lie. Every truth. Every tin.
(shake): Somewhere below, an enormous pump stops turning.
journal: Night four. I have the Ninth Leaf. Oona has a tin of barley. Marlowe has three hundred angry buyers and an order for the station to take the air out of my corridor. SAMOVAR has never disobeyed anyone in its life. Tonight I need it to start.
notify 10 coins: The real Ninth Leaf is yours. For now. 10 coins.
if swap_done: PLAYER (thinks): The tin in my purse is cold as a stone from the bottom of a lake.
if trusted_vael: VAEL (neutral): Whatever happens next, I'm not letting go of your hand.
if trusted_juno: PLAYER (thinks): Juno's waiting at dock 3 with the engine warm. If I can get there.
if freed_samovar: PLAYER (thinks): I asked SAMOVAR to learn another way. Now I have to hope it's a fast learner.
(overheard): "...all decks, this is your steward speaking. Please remain calm. I am thinking."
PLAYER (thinks): The air is getting thin. The doors are shut. And the station is thinking.
rewards
next episode
