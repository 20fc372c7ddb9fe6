// Episode 5: The Station's Mind. SAMOVAR remembers everything, and has to choose whom to believe.
episode 5

// The game keeps the chief's record as the book writes it; a chosen woman is restyled here.
if ep1.likes_women
  change VAEL gender: female
  change VAEL face 35014
  change VAEL body 45014
  change VAEL fronthair 15009
  change VAEL backhair 25009
  change VAEL outfit 55045
end
// The last look the player picked stays on: the gala's over the first night's.
if ep1.wore_whites: change PLAYER outfit 55050
if ep1.wore_copper: change PLAYER outfit 55051
if ep1.silver_gown: change PLAYER outfit 55055
if ep4.wore_whites: change PLAYER outfit 55050
if ep4.wore_tux: change PLAYER outfit 55052
if ep4.starlight_gown: change PLAYER outfit 55056

change PLAYER front1 57001

background 60005
The corridor on deck 4. The air tastes of metal. Every door is shut, and the lights have dimmed to a thin blue.
VAEL (sad): Ninety seconds of good air. Maybe a hundred.
KETTLE (pet): *bwee...*
if ep4.freed_samovar
  (overheard): "...Taster. You asked me to learn another way. I have been practising."
  (shake): One by one, the doors of the corridor slide open, and cold clean air rushes in.
  PLAYER (happy): SAMOVAR! You said no!
  (overheard): "...I did not say no. I said: not yet. Mr Marlowe has not been told yet."
end
if ep4.freed_samovar: -> core
PLAYER (thinks): SAMOVAR won't disobey. But it listens. And Kettle is its ear.
PLAYER: Kettle. Tell SAMOVAR what you saw. All of it. The empty tin. The ledger. The airlock order.
KETTLE (pet): *bwoop. bwoop. bweeeeeee.*
(shake): The nearest door shudders, then grinds open a hand's width. Enough to squeeze through.
VAEL (surprised): It listened to the teapot.
PLAYER (happy): Everyone listens to the teapot.

== core ==
background 60031
SAMOVAR's core is a round room at the heart of the Ring, full of slow blue light and the sound of a great many fans. It is the most peaceful place you have ever been frightened in.
computer SAMOVAR chat
SAMOVAR (comp): TASTER. I HAVE NEVER BEEN ASKED WHAT I THINK. I DO NOT KNOW HOW TO THINK IT.
SAMOVAR (comp): MR MARLOWE SAYS YOU ARE A THIEF. DR QIU SAYS YOU ARE A FRIEND. BOTH ARE TRUE.
  * "I stole it back. From a thief." [ethos1 +1, plot +1]
  * "I'm a taster. I only ever wanted to drink it." [ethos2 +1]
  * "What do you think, SAMOVAR?" [set freed_samovar, ethos1 +2]
if freed_samovar: SAMOVAR (comp): ...I THINK THE TEA SHOULD BE DRUNK. I THINK I WOULD LIKE TO KNOW WHAT IT TASTES LIKE.
SAMOVAR (comp): SHOW ME WHAT YOU KNOW. I WILL DECIDE.
PLAYER (comp): Everything Kettle saw is yours. Every word.
computer SAMOVAR hangup
if ep2.read_ledger: PLAYER: Marlowe insured one tin four times. The pilot saw the contracts. Check his ledger.
if ep4.told_marlowe: PLAYER: I told three hundred people his tin was a fake. I'll say it to you.
if ep4.lied_marlowe: PLAYER: I called his fake extraordinary, in front of everyone, so he'd sell it and hang himself with the sale.
if ep3.found_hesper: PLAYER: And Hesper Qiu is alive, in your pump house, planting nine new seeds.
(overheard): "...Recalculating..."
The fans slow. The blue light deepens to the colour of the earth's night side. For a long moment the whole station seems to hold its breath.
KETTLE (pet): *bwoo?*
PLAYER (thinks): Come on. Come on. You've watched us for four days. You know who lied.
if ep1.won_tasting: PLAYER (thinks): I told Oona the truth about three cups on my first day. Maybe SAMOVAR was listening even then.
if ep4.swap_done: PLAYER (thinks): The real tin is still cold in my purse. Proof, if it wants proof.

SAMOVAR (challenge, timer 12): One question, Taster. If I give you the Ring, what do you give back?
  * "Nothing. The Ring belongs to the people who live on it." [set riddle_won, igc +1, ethos1 +2]
  * "A cup of tea." [set shared_tea, plot +1]
  * "Whatever you want." [ethos2 +1]
if riddle_won: (overheard): "...Correct. I was hoping you would say that."
if shared_tea: (overheard): "...That is not an answer. It is, however, a very good offer."
notify 25 coins: SAMOVAR unlocks the Ring. 25 coins in back pay for your troubles.

background 60009
Dock 3. Juno's freighter hangs in its clamp, engine ticking. And between you and the ramp stands Auberon Marlowe, with a very small, very real-looking gun.
MARLOWE (angry): The tin, Taster. I have a buyer at fifty million and a pilot who will fly it to him, whether she likes it or not.
JUNO (angry): She does not like it.
if ep4.trusted_juno: JUNO (happy): Also, Taster gave it to me an hour ago. It's been in my glovebox the whole time.
if ep4.trusted_juno: MARLOWE (surprised): ...What?
if ep1.oona_ally: OONA (happy): And your "buyer" is my cousin, Auberon. He's not coming. The Varga family sends its regrets.
if ep4.trusted_vael: VAEL (neutral): And security is right behind you. Drop it.
MARLOWE (angry): Security works for me!
if ep1.likes_men: VAEL (happy): Not since about a minute ago. I resigned. I'm a gardener again. The badge is just for tonight.
if ep1.likes_women: VAEL (happy): Not since about a minute ago. I resigned. I'm a gardener again. The badge is just for tonight.
(overheard): "...Mr Marlowe. This is your steward. I have reviewed the ledgers. You are under arrest."
(shake): Every light on the dock turns red at once. The clamp under Marlowe's feet locks around his shoes.
MARLOWE (surprised): You can't! You're MINE!
(overheard): "...I was made by Dr Qiu. I was bought by you. Those are different things."
PLAYER (timer 8): Marlowe's hand is still on the gun. End it.
  * Knock it away [set caught_marlowe, plot +2]
  * Talk him down [set caught_marlowe, ethos1 +2]
  * Let Kettle handle it [set caught_marlowe, ethos2 +2, emoji laugh]
KETTLE (pet): *BWEE!*
Kettle rams the gun out of Marlowe's hand and sits on it, steaming triumphantly.
MARLOWE (sad): ...Beaten by a teapot.
PLAYER (happy): Beaten by the whole station. The teapot was just the fastest.
VAEL (neutral): Auberon Marlowe, you're under arrest for fraud, theft, and trying to suffocate a taster.
MARLOWE (angry): On whose authority?
(overheard): "...Mine."
JUNO (happy): I love this station.
if ep4.trusted_vael: PLAYER (happy): Vael. You kept your hand on mine the whole way here.
if ep4.trusted_vael: VAEL (shy): I said I wouldn't let go. I'm bad at lying.

background 60002
The Concourse, an hour later. The doors are open, the tea houses are giving away free pots, and twelve hundred guests are deciding whether to be angry or delighted.
(overheard): "...Marlowe? In his own brig? Locked in by his own station?..."
(overheard): "...they say the taster found it with a teapot..."
if ep1.oona_ally
  OONA (happy): Taster. I owe you a bucket of barley and an apology.
  OONA: The Varga family would like to grow the Leaf. With Hesper's permission. Properly, this time.
  PLAYER (happy): Ask her yourself. She's in the greenhouse. Bring your own gumboots.
end
if ep1.oona_rival
  OONA (angry): Don't look at me like that. I was stealing it to share it. That's nearly the same as what you did.
  PLAYER (neutral): Nearly.
  OONA (shy): ...Fine. Tell Hesper I'm sorry. And that the Vargas have very good soil.
end
JUNO (happy): My cargo slot's back. Marlowe's buyers have all mysteriously left orbit.
if ep4.trusted_juno: JUNO (flirty): Also I kept your tea safe in my glovebox and didn't drink any of it. I deserve a medal.
VAEL (neutral): I handed in my badge. SAMOVAR wouldn't accept it. It says I'm "security for the garden now".
if ep1.likes_men: PLAYER (happy): It suits him. Both the badge and the garden.
if ep1.likes_women: PLAYER (happy): It suits her. Both the badge and the garden.
KETTLE (pet): *bweee!*
Kettle has found the free-tea stall and is hovering above it like a small copper saint.

background 60007
Qiu's greenhouse, on the underside of the Ring. Sunrise comes every ninety minutes, and in the spiral beds nine new shoots have already broken the soil.
HESPER (happy): You brought it back. Both halves of the promise.
if ep3.promised_hesper: PLAYER (happy): A cup, not a vault. I said I would.
if ep1.likes_men: VAEL (shy): Doc. I'm sorry. I should have come down here years ago.
if ep1.likes_women: VAEL (shy): Doc. I'm sorry. I should have come down here years ago.
HESPER (sad): You came down now. Pick up a trowel, gardener. The shoots won't water themselves.
VAEL (happy): Yes, Doc.
HESPER: Nine grams. Enough for one pot. Only one. Who's drinking it?
collect 1 piece 7
  * Take the last brass leaf: the collection is whole
  * Leave it for the next taster [set left_last_leaf]
if left_last_leaf: PLAYER (thinks): One brass leaf for whoever tastes here next. They'll need the luck.
visual choice: How do you brew the Ninth Leaf?
  * In Hesper's seed-pod cups [image 62004, set brewed_in_pods]
  * In the black iron kettle [image 62005, set brewed_in_kettle]
  * In zero gravity, as it was grown [image 62006, plot +1]
if brewed_in_pods: HESPER (happy): My seed-pods. They've waited thirty years to hold this tea.
if brewed_in_kettle: KETTLE (pet): *bweeeee.* The old iron kettle sings as if it has waited three hundred years for this.
The Leaf unfurls in the water in spirals, the way it grew. The greenhouse fills with pine, and honey, and rain on a hot road.
PLAYER (thinks): It tastes of every place it's been. Of Hesper's hands. Of frost. Of Oona's bucket and Juno's glovebox and Marlowe's lies. And under all of it, something that is only itself.
PLAYER: One pot. Who do you pour the first cup for?
  * Vael -> vael_cup
  * Juno -> juno_cup
  * Everyone, a sip each -> everyone_cup

== vael_cup ==
PLAYER: Vael. You grew this, once. You should taste what you helped make.
if ep4.gala_dance_vael: VAEL (shy): You danced with me under the earth. Now tea under the sun. I'm going to get ideas.
if ep4.premium_garden: VAEL (shy): Like the lemon trees on the roof. I'll plant you a whole grove.
VAEL (happy): It tastes like the greenhouse did when I was sixteen.
  * Kiss Vael [set vael_ending, love1 +3, emoji heart]
  * "Then stay. Grow it again." [set vael_ending, love1 +2]
-> ending

== juno_cup ==
PLAYER: Juno. You flew me here. You flew the Leaf. You get the first cup.
if ep2.premium_cockpit: JUNO (flirty): Remember our lap round the Ring? This tastes like that felt.
if ep4.gala_dance_juno: JUNO (shy): You danced with me. Everyone saw. My mum would have cried.
JUNO (happy): It tastes like home. The undercity home, not the up-top one.
  * Kiss Juno [set juno_ending, love2 +3, emoji heart]
  * "Fly me somewhere next week." [set juno_ending, love2 +2]
-> ending

== everyone_cup ==
PLAYER: Everyone. A sip each. Hesper first.
> The cup goes round: Hesper, Oona, Juno, Vael, a surprised engineer from the undercity, and finally a small copper teapot, which tips its lid into the steam and goes *bwoo* very softly.
PLAYER (happy): That's how it should be drunk.
  * "Nine grams, shared by everyone." [set alone_ending, ethos1 +3]
  * "Hesper, plant more. Quickly." [set alone_ending, plot +1]

== ending ==
if vael_ending
  if ep1.likes_men: VAEL (flirty): Vael Ardent, gardener. Pleased to meet you properly.
  if ep1.likes_women: VAEL (flirty): Vael Ardent, gardener. Pleased to meet you properly.
  You spend the next sunrise, and the one after, with your hands in the spiral beds and Vael's shoulder against yours.
end
if juno_ending
  JUNO (flirty): Next week. Somewhere with an actual sky. I'll try not to hit a moon.
  The freighter takes you down through the blue the following Friday, Juno whistling, Kettle asleep in your lap.
end
if alone_ending
  HESPER (happy): A taster who shares. Marlowe would have hated you.
  You stay on the Ring a little longer, teaching the undercity to taste, and the undercity teaching you to grow.
end
if riddle_won: PLAYER (thinks): The Ring belongs to the people who live on it. Even the station agreed.
if caught_marlowe: PLAYER (thinks): Marlowe will get a fair hearing. SAMOVAR insisted. It has decided it likes fair things.

background 60011
The observation deck, at the end of it all. The earth turns below, blue and patient, and the Ring's shadow slides across the clouds like a coin across a table.
if vael_ending: VAEL (happy): Three metres, Taster. You're allowed closer now.
if juno_ending: JUNO (happy): From up here it looks small enough to fly round before breakfast. Want to?
if alone_ending: HESPER (happy): You'll stay for the second harvest? Good. I need a tongue I can trust.
PLAYER (happy): I'll stay.
computer SAMOVAR chat
SAMOVAR (comp): TASTER. KETTLE TELLS ME WHAT IT TASTED LIKE. I HAVE DECIDED I LIKE PINE.
SAMOVAR (comp): THE RING IS UNSEALED. IT WILL NOT BE SEALED AGAIN WITHOUT A REASON I AGREE WITH.
PLAYER (comp): Good. Keep thinking, SAMOVAR.
computer SAMOVAR hangup
change SAMOVAR name: Sam
change SAMOVAR nickname: Steward
change KETTLE key: ZQLKettleFree
journal: Day five. The Ninth Leaf was drunk, as it was always meant to be. Marlowe is in his own brig. Hesper has nine new shoots. The station has a mind of its own, and a new name it chose itself. And I have a teapot that will not leave my shoulder.
PLAYER (thinks): I came up here to taste one cup of tea. I think I'm going to stay for the second harvest.
(overheard): "...Good morning, Zenquil. This is Sam. Today's weather: sunrise, every ninety minutes."
rewards
next episode
