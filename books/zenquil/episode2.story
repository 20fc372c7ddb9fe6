// Episode 2: The Frost Vault. A vault that was never opened, and a pilot who lies beautifully.
episode 2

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
Morning on the Ring is a rumour: the lights warm from blue to gold, and the porthole fills with sunrise every ninety minutes.
dream start
(shake): You are drowning in a cup of tea the size of an ocean. Leaves spin past like green fish.
(overheard): A voice at the bottom of the cup says: "Nine seconds. Nine grams. Nine floors down."
PLAYER (thinks): Nine floors down from what?
dream end
PLAYER (surprised): ...Kettle! Get off my face.
KETTLE (pet): *bwee-oop!*
PLAYER (thinks): Nine floors down. The vault sits nine decks under the auction hall. Dreams are lazy detectives.

computer SAMOVAR chat
SAMOVAR (comp): GOOD MORNING. THE RING REMAINS SEALED. 1,204 GUESTS ARE UNHAPPY. 1 GUEST IS A TEAPOT.
SAMOVAR (comp): CHIEF ARDENT REQUESTS YOU AT THE VAULT. PILOT OKAFOR REQUESTS YOU AT DOCK 3. BOTH SAY "URGENT".
  * "Vault first." [love1 +1]
  * "Dock first." [love2 +1]
PLAYER (comp): Tell the other one I'm on my way. Eventually.
computer SAMOVAR hangup

background 60009
Dock 3 opens onto the Ring's outer skin. Through the glass, earth fills half the sky, and Juno's freighter hangs in its clamp like a tired bird.
JUNO (happy): You came. I bet the chief hated that.
if ep1.flirted_juno: JUNO (flirty): And you still owe me a drink, Taster.
if ep1.trusted_juno: JUNO (sad): You asked if I took it. I didn't. But I know who paid somebody to try.
JUNO: Marlowe sold the flight contract three times. Three buyers, one tin. Somebody was never getting tea.
PLAYER (surprised): He sold it three times?
JUNO: And insured it four times. Do the maths. An empty tin is worth more to Marlowe than a full one.
  * "So Marlowe stole from himself." [plot +2, set read_ledger]
  * "Why tell me this?" [love2 +1]
  * "You're guessing." [ethos2 +1]
JUNO (shy): Because you looked at that empty tin like somebody killed a friend. Nobody else did.

JUNO (premium): Want to see the Ring the way I see it? One lap, outside, before they ground me.
  @sale For 20 diamonds, Juno takes you for a lap around the Ring in her freighter, and shows you where the greenhouse really is.
  * Fly with Juno [price 20, set premium_cockpit, love2 +3]
  * "Another time."
if premium_cockpit
  background 60014
  The cockpit is cramped, warm and smells of cardamom. Juno flips four switches, and the clamp lets go.
  JUNO (happy): Hold on to your teapot.
  (shake): The Ring wheels past the windscreen, a bracelet of lights three kilometres wide.
  JUNO (flirty): There. Underside, sector nine. See the dark panels? That's Qiu's greenhouse. It's supposed to be abandoned.
  PLAYER (surprised): There are lights on inside.
  JUNO: Tiny ones. Someone's growing something. Nobody's supposed to be down there.
  PLAYER (happy): You didn't have to show me this.
  JUNO (shy): I know. Happy landing, Taster.
  background 60009
end
JUNO: Go see your chief. And, Taster? Be careful what you drink up here.
collect 1 piece 2
  * Take Juno's lucky cardamom pod
  * Give it back [set returned_pod]
if returned_pod: JUNO (happy): You gave it back? Nobody on this Ring gives anything back. I like you, Taster.

background 60005
The vault corridor runs nine decks down through the spine of the station. Frost furs the walls.
if ep1.trusted_vael: VAEL (happy): Partner. You found me.
if ep1.likes_men: PLAYER (thinks): He's been here all night. His collar is undone. I am noticing his collar. Focus.
if ep1.likes_women: PLAYER (thinks): She's been here all night. Her hair is coming loose. I am noticing her hair. Focus.
VAEL (neutral): The vault logged no entry for three days. Nobody opened that door. And yet.
show 61002: A fingerprint on the vault's inner glass, drawn in frost and slowly fading.
PLAYER (surprised): Someone touched it from the inside.
if ep1.saw_frost: VAEL: Frost again. Your seal was right, Taster. I owe you an apology.
if ep1.saw_frost: PLAYER (happy): I accept apologies in tea.
VAEL: Three ways in besides the door. None of them should work.
visual choice: How do you get into the vault?
  * The air vent [image 62001, set took_shaft]
  * The service lift [image 62002, set took_lift]
  * The front door, politely [image 62003, set checked_logs]
if took_shaft
  You crawl through the vent on your elbows, Vael's boots in front of your nose. The metal is cold enough to bite.
  PLAYER (thinks): Whoever came this way was small. Or very patient.
end
if took_lift
  The service lift is a cage of ice. Its control panel has been rewired with surgical neatness.
  PLAYER (thinks): Someone who knew the station's bones. Someone who built things.
end
if checked_logs
  VAEL: SAMOVAR, open the vault. Authorisation Ardent.
  computer SAMOVAR chat
  SAMOVAR (comp): AUTHORISATION ACCEPTED. NOTE: THIS DOOR WAS LAST OPENED BY AUTHORISATION ARDENT. 72 HOURS AGO.
  computer SAMOVAR hangup
  VAEL (surprised): That's impossible. I was on the auction floor.
  PLAYER (thinks): Someone borrowed Vael's name. Or Vael is a very good liar.
end

background 60005 at 6
Inside, the vault is a single frozen room. Empty shelves. A steel cooler, open. A scatter of green dust on the floor.
PLAYER (happy): That's leaf dust. Real Ninth Leaf. Smell it: pine, and honey, and something like rain on a hot road.
VAEL: So the tea was here. Three days ago it was here.
  * Pocket a pinch of the dust [set kept_sample, plot +1]
  * Bag it as evidence for Vael [love1 +2]
if kept_sample: PLAYER (thinks): Evidence is evidence. But a sample is a sample.
VAEL (sad): Qiu was the only other person with vault clearance. If she did this...
PLAYER: Then she stole her own tea. Like Marlowe. This station is full of people robbing themselves.

flashback start
> Three days earlier. SAMOVAR's memory plays on the vault's frosted wall like a film.
HESPER (sad): Nine grams. I spent eleven years on nine grams, and he's going to sell them to men who'll put them in a safe.
HESPER (angry): Not while I'm the one holding the frost.
> She touches the glass. Her fingertip leaves a perfect print of ice.
flashback end
PLAYER (surprised): That was Qiu. SAMOVAR showed us Qiu.
VAEL (surprised): SAMOVAR doesn't show anyone anything without an order.
PLAYER (thinks): Then who ordered it? Or did the station decide by itself?

background 60002
The Concourse is louder than yesterday. Locked-in guests make for thirsty guests; every tea house is full.
OONA (neutral): Taster. A word.
if ep1.oona_ally: OONA (happy): I kept my promise. Second row. Marlowe didn't blink once when the tin was empty. He knew.
if ep1.oona_rival: OONA (angry): I know you think I took it. I didn't. I'd never steal something I couldn't taste.
OONA: Marlowe's throwing a gala in two days, tea or no tea. He's announcing a "recovered" tin.
PLAYER (surprised): He found it?
OONA: He says he did. He says you'll taste it and swear it's real.
  * "I won't lie for him." [set told_marlowe, ethos1 +2]
  * "Let him think I will." [set lied_marlowe, ethos2 +2]
if told_marlowe: OONA (happy): Good. Then we ruin him properly.
if lied_marlowe: OONA (surprised): A double game. I didn't think you had it in you.
change JUNO nickname: Captain
change OONA surname: Lisk-Varga
(overheard): "...Lisk-Varga? The Varga tea family? She's a rival house..."
PLAYER (thinks): Oona's full name. She's from the Varga plantations. Marlowe's oldest competitors.

background 60002 at 6
A figure in a white thermal mask slips between two noodle stalls. Frost trails from its gloves.
OONA (unknown): Stay out of it, Taster. This isn't your cup.
KETTLE (pet): *BWEE! BWEE!*
PLAYER (surprised): Kettle, wait!
(shake): Kettle launches off your bag like a copper bullet, and you run after it.
PLAYER (timer 7): The masked figure is getting away!
  * Vault over the noodle counter [plot +1, ethos1 +1]
  * Shout for security [love1 +1]
  * Throw your tea at them [ethos2 +1, emoji flame]
(overheard): Crash. Steam. A great deal of shouting in four languages.
The figure is gone. On the floor, where it stood, a thin glove of frost is melting into a green puddle.
PLAYER (thinks): Green. Leaf-green. Whoever that was has been handling the Ninth Leaf with bare ice for hands.
KETTLE (pet): *bwoop...*
PLAYER (sad): I know. We nearly had them.

background 60013
You need tea after that. The tasting room is closed to guests, but the black iron kettle still remembers you.
JUNO (happy): I heard there was a noodle-stall incident. I heard it was you.
PLAYER: It was Kettle.
JUNO (happy): Sure it was.
VAEL (angry): Okafor. You're supposed to be in your cabin.
JUNO (flirty): And you're supposed to have found the tea by now, Chief.
PLAYER (thinks): They've met before. They don't like each other. Or they liked each other once.
  * "Both of you, sit. We're having tea." [set shared_tea, ethos1 +1, emoji flame]
  * Side with Vael [love1 +2]
  * Side with Juno [love2 +2]
if shared_tea
  You pour three cups from the black kettle. For a whole minute, nobody accuses anybody of anything.
  JUNO (shy): ...This is good.
  VAEL (happy): It's the house blend. Qiu mixed it. Years ago.
  PLAYER (happy): See? You can agree on something.
end
JUNO: I'll fly the greenhouse run tomorrow if you two want a lift. Sector nine's a long walk.
VAEL (neutral): We'll take the maintenance shafts. Thank you.
JUNO (angry): Suit yourself. Enjoy the spiders.
PLAYER (surprised): There are spiders in orbit?
JUNO (happy): Hydroponic spiders. Big ones. They eat the aphids. Sleep well, Taster.

background 60006
VAEL: The Varga heir on my station, under a short name. I should have seen it.
PLAYER: Everyone's wearing a short name up here.
VAEL (sad): Including me. I was Qiu's apprentice before I was security. I grew tea, once.
  * "Why did you stop?" [love1 +1, set trusted_vael]
  * "You kept that from me." [ethos2 +1]
VAEL: Because Marlowe pays guards better than gardeners.
if ep1.flirted_vael: VAEL (flirty): And because you can't flirt with a taster when your hands smell of compost.
PLAYER (happy): I'd have risked it.
background 60003
MARLOWE (angry): Taster. I hear you've been crawling through my vault.
if read_ledger: PLAYER (neutral): I hear you insured one tin four times.
if read_ledger: MARLOWE (surprised): ...Pilots talk too much. Pilots are replaceable.
MARLOWE: The gala is in two nights. You will taste my recovered tin. You will smile.
  * "I'll taste it. I won't promise to smile." [ethos1 +1]
  * "Whatever you need, Mr Marlowe." [ethos2 +1]
MARLOWE (happy): Splendid. Wear something that photographs well.
PLAYER (thinks): He wants a face for his lie. Fine. Faces can lie back.
VAEL (neutral): He's scared. I've never seen him scared.
PLAYER: Then we're close.
background 60006
notify 15 coins: Evidence logged. SAMOVAR pays 15 coins for your help.
journal: Day two. The leaves were in the vault three days ago. Hesper Qiu froze her own fingerprint into the glass. Marlowe sold one tin three times. Oona is a Varga. Vael grew tea. Everyone here is two people.
collect 1 piece 3
  * Keep the frost-etched glass chip
  * Leave it behind [set left_chip]
if left_chip: PLAYER (thinks): Let the frost keep its chip. I have its pattern by heart anyway.
if kept_sample: PLAYER (thinks): The pinch of leaf dust sits in a twist of paper in my pocket. Pine, honey, rain. I could find that smell anywhere.
if took_shaft: PLAYER (thinks): My elbows still ache from the vent. Whoever crawled it first knew exactly where it went.
if took_lift: PLAYER (thinks): That rewired lift. Somebody who built this place built a way around it too.
PLAYER (thinks): Tomorrow, the underside. Sector nine. The lights in the greenhouse.
KETTLE (pet): *bwee.*
rewards
next episode
