// Episode 4: The Drowned Quarter.
episode 4

background 60013
The lake is glass-flat tonight. Rook rows without a sound; the blue lamp at the bow is the only light for a mile.
ROOK (neutral): Bell tower in ten minutes. Everyone remember why we're doing this?
LOVE (neutral): To find Marisol. To stop Graves. To not drown.
ISOLDE (happy): In roughly that order.
PLAYER (thinks): Four of us in a boat built for two, rowing towards a bell with no clapper.
if ep3.danced_love: LOVE (shy): Sit by me. For balance. Purely for balance.
if ep3.danced_rook: ROOK (shy): Sit in the stern, by me. Boat rides easier that way. That's the only reason.
if ep3.danced_isolde: ISOLDE (flirty): Sit by me, darling. If we capsize I want to sink somewhere pleasant.
if ep3.balcony_scene: PLAYER (thinks): Last night on the balcony feels like a year ago and five minutes ago, both at once.
(overheard): A small voice, from under a tarpaulin in the bow: "...are we nearly there?"
PIP (shy): Hello.
ROOK (angry): PIP.
PIP: You said I couldn't come into the tower. You never said I couldn't come in the boat.
  * "He's got us there. Let him stay." [set warned_pip, ethos1 +1, emoji laugh]
  * "Pip, you stay in the boat. Promise me." [set warned_pip, ethos2 +1]
PIP (happy): I promise. Probably.
ISOLDE (happy): He reminds me of someone. Stubborn. Reckless. Always where he was told not to be.
PLAYER (happy): I can't think who you mean.
ROOK (neutral): Hold tight. The lake's waking up.
(overheard): Under the boat, very deep, something vast and slow turns over in its sleep.
LOVE (shy): That was the bell. Wasn't it? Tell me that was the bell.
PLAYER (thinks): It was not the bell.

background 60008 at 2
The bell tower rises out of the water, its stones green with three hundred years of lake.
Inside, the great bell hangs silent in the dark, and beneath it the floor is a round iron door.
ISOLDE (neutral): The founders' door. The chronicles say the bell opens it.
LOVE: But the clapper's gone. The Guild took it.
PLAYER (thinks): The bell is a door. The glass is a key.
if ep2.chased_shadow
  show 61003: The black glass shard from the tower steps, humming in your palm like a struck bell.
  PLAYER: The glass. It's been humming since I found it. It wants to ring.
end
if ep2.stood_guard: PLAYER: Marisol said the glass is a key. Graves keeps a sliver of it at her desk. I saw it at the masquerade.
if ep3.stole_ledger: PLAYER: And the ledger. Marisol's name beside the Founders' Flame. She wrote the lamp's true name here. Listen.
ISOLDE: There is an inscription around the bell's rim. A riddle. Every Varga child learns it and nobody knows the answer.
ISOLDE (challenge, timer 20, green): "I am the door that opens inward, the lamp that burns without oil, the lake that gives back what it takes." What am I?
  * The fog [ethos1 +1]
  * The bell [ethos2 +1]
  * Remembering [set solved_riddle4, igc +1, plot +2, green]
if solved_riddle4
  PLAYER (happy): Remembering. The lake gives back what it takes, if someone remembers.
  (shake): You say it aloud, and the bell answers. A deep, slow note, felt in the teeth.
end
if challenge_won: ISOLDE (surprised): You solved it. Three hundred years of Vargas, and you solved it.
(shake): The iron door groans open. Below it, a stair of white stone goes down into clear, dark water.
(overheard): And the water does not come up. It stands back from the stair like a curtain.
ROOK (surprised): Father. This is where he came.
LOVE (shy): Hold my hand going down. Please.
PIP (sad): I'm staying in the boat. I promised. Mostly.

background 60009 at 1
The Drowned Quarter is a city inside a bubble of breath, held by lamps.
Streets of white stone. Houses with their shutters open. Lamps burning in every window, as they burned the night the water came.
PLAYER (thinks): Three hundred years, and the lamps never went out. Nobody here to trim them. Nobody here to forget.
ISOLDE (surprised): My family's house. There. With the Varga crest over the door.
ROOK: Look at the street. It splits three ways.
journal: Under the lake. The Drowned Quarter is real, and lit, and empty. Three ways on. Marisol came this way. So did Aldous Graves.

== doors ==
PLAYER (timecave): Three ways into the dark. Which one first?
  * The north arch, where the lamps burn brightest [set door_north, plot +1] -> north
  * The bell gate, under a row of little bells [set door_bell, ethos2 +1] -> bellgate
  * The flooded stair going further down [set door_stair, ethos1 +1] -> stair

== north ==
background 60009 at 3
The north arch leads to a square full of lamp-posts, every one burning, every one carved with a name.
LOVE (surprised): These are names of people in Velmora. Living people. There's Pip's. There's mine.
PLAYER: One lamp for every memory the city holds.
PLAYER (thinks): Then every lamp Graves puts out up there...
LOVE (sad): ...goes out down here too. Look. A whole row, dark.
if male_li: LOVE (shy): My lamp is still burning. Because you were holding my hand in the fog, he says quietly.
if female_li: LOVE (shy): My lamp is still burning. Because you were holding my hand in the fog, she says quietly.
PLAYER (thinks): This isn't where she is. Back to the crossroads.
-> doors

== bellgate ==
background 60009 at 2
The bell gate is hung with a hundred little silver bells that ring without wind.
ROOK (sad): My father's boat. There. Drawn up on the stones like he meant to row home.
ROOK: He's not here. Only the boat.
show 61004: Wedged under the boat's seat: the silver locket's twin, with a portrait of a little boy who looks like Rook.
ROOK (sad): He kept my picture. All these years, under the lake, he kept my picture.
  * Hold Rook while he grieves [love2 +3, emoji tear]
  * "We'll find out what happened to him. I swear it." [plot +1, love2 +1]
PLAYER (thinks): Not here either. Back.
-> doors

== stair ==
background 60012 at 2
The flooded stair goes down and down, and the water parts for you step by step.
At the bottom, in a room of black glass, a woman sits beside a lamp with a dark blue flame.
MARISOL (happy): #VLMPlayer_name#. I knew you'd come. I told the lamp you would.
PLAYER (surprised): Aunt Marisol!
flashback start
background 60003
> A year ago. The lamp-house on Cinder Row, on the night of the first dead lamp.
MARISOL (neutral): Oona. You look like you've seen a ghost.
GRAVES (sad): I have. I went below, Marisol. With Aldous. Thirty years ago.
GRAVES: There is a room of black glass at the bottom of the lake. The founders' lamp. It holds every memory Velmora has ever lost.
GRAVES (angry): Aldous touched it, and he remembered everything. Every death, every drowning, three hundred years of grief in one breath. It broke him.
MARISOL (sad): So you put out the lamps, to keep people from remembering.
GRAVES: I put out the lamps so the fog takes the grief before it can reach the glass. Forgetting is mercy.
MARISOL (angry): Forgetting is theft. I'm going down there, Oona. Someone has to carry it.
flashback end

background 60012 at 2
MARISOL (sad): I came down to carry it. Every memory the fog took, the lamp gives to me. I've been holding them for a year.
MARISOL: The lamp keeps me alive. But I can't leave it, and I can't hold much more.
PLAYER: Then I'll carry some. Share it with me.
MARISOL (surprised): No. It nearly broke Aldous, and it will break you.
PLAYER (timer 10): The blue flame flickers. Marisol is fading. Choose!
  * Take the black glass lamp from her hands [set took_black_glass, ethos1 +3, plot +2]
  * Break the black glass, and free every memory at once [set broke_black_glass, ethos1 +1, ethos2 +2, plot +2]
  * Hold Marisol and refuse to let go [love1 +1, love2 +1, love3 +1, ethos2 +1]
if took_black_glass
  (shake): The glass is cold as the lake in winter, and heavy with three hundred years of names.
  PLAYER (sad): I can hear them. All of them. A fishwife's sister. Mister Tull's daughter. The Founders' Flame.
  MARISOL (happy): You're holding it. You're holding it and you're still you.
end
if broke_black_glass
  (shake): The glass shatters. Light floods up the stair like a tide coming in.
  (overheard): Far above, in Velmora, ten thousand people wake in the night, remembering.
  MARISOL (surprised): You let it all go home. Every memory, back where it belongs.
end
MARISOL (happy): Let me look at you. You have the Hollis jaw. Stubborn.
PLAYER (happy): So people keep telling me.
  * "Come home with me, Aunt Marisol." [set found_marisol, plot +1, emoji heart]
  * "Tell me everything. From the beginning." [set found_marisol, plot +2]
MARISOL: Home. Yes. If the lamp can spare me, I would like very much to see Wick again.
if ep1.fed_wick: PLAYER (happy): He's fat and spoiled and sleeping on your coat.
MARISOL (happy): Good. Somebody should be.
collect 1 piece 5
  * Take the glass piece from the lamp's base [set piece6, price 5]
  * Leave it where it lies
if piece6: PLAYER (thinks): The sixth piece. A stair of white stone, going down into the dark.

background 60009 at 1
(shake): The Drowned Quarter shudders. Somewhere above, a lamp goes out, then another, then a whole street.
ISOLDE (surprised): Graves. She's putting out the old lamps. All of them at once.
ROOK (angry): If the lamps up top go dark, the water comes back down here.
LOVE: Run. Now!
(overheard): Behind you, the water that stood back like a curtain begins to fall.
PIP (surprised): #VLMPlayer_name#! Up here! I found the drain I told you about! It goes straight up to the tower!
  * Send Pip up first [set saved_pip, ethos1 +2, emoji heart]
  * Boost Marisol up, then Pip [set saved_pip, ethos2 +2]
if saved_pip: PIP (happy): I told you I'd be useful!
LOVE (surprised): #VLMPlayer_name#, your hand. Take my hand!
LOVE (premium): The water is at your waist, and #VLMLove_name# will not let go.
  @sale Unlock the scene under the falling lake: a kiss in the last pocket of air, for 20 diamonds.
  * Pull #VLMLove_name# close in the last of the air [price 20, set underwater_kiss, love1 +3] -> airpocket
  * Swim for the drain [ethos1 +1] -> surface

== airpocket ==
background 60009 at 2
The lamps of the Drowned Quarter shine up through the water around you, gold and green and blue.
LOVE (shy): If this is the last thing I remember, I want it to be you.
PLAYER (flirty): It won't be the last thing. But it can be the best one.
The kiss tastes of lake water and lamp smoke, and then you are both kicking for the light.
-> surface

== surface ==
background 60008 at 3
You burst up through the iron door into the bell tower, coughing, soaked, alive.
ROOK (happy): Everybody here? Count off!
ISOLDE: Here.
PIP (happy): Here!
MARISOL (happy): Here. Oh, I had forgotten what air tastes like.
if took_black_glass: PLAYER (sad): Here. Carrying three hundred years of Velmora in my pocket, but here.
if broke_black_glass: PLAYER (happy): Here. And listen to the city.
if broke_black_glass: (overheard): Across the water, bells. Voices. People calling names out of windows, names they had forgotten yesterday.
(overheard): Then, on the tower steps, slow footsteps, and the tap of a lamplighter's pole on stone.
GRAVES (angry): Marisol. You should have stayed below.
GRAVES: And you, #VLMPlayer_name#. I warned you. I asked you to forget.
if ep3.accused_graves: GRAVES (sad): You called me a murderer at the masquerade. You still don't understand what I was saving you from.
GRAVES (angry): Tomorrow night I put out the Founders' Flame for good. Velmora will forget its grief, its founders and you.
GRAVES: Go home, all of you. Say goodbye to everything you remember.
The Guildmistress turns and walks into the fog, and the fog closes behind her like a curtain.
phone call LOVE
LOVE (call): I'm on the tower telephone. It still works. The Guild line goes straight to the hall.
phone answer LOVE
PLAYER (call): Then we know where she's going.
LOVE (call): The Founders' Flame. Tomorrow night. We have one day.
phone hangup LOVE
continue
Caught in the iron door's hinge, dripping lake water: a piece of stained glass, gold as lamplight.
collect 1 piece 4
  * Work it free [set piece5]
  * Leave it in the hinge
if piece5: PLAYER (thinks): The fifth piece: the Founders' Flame itself, burning in a cage of black iron.
wardrobe PLAYER outfit: Dry clothes from Rook's locker. Pick something that doesn't smell of fish.
  * Rook's spare ferryman's jacket [look 55007]
  * A Guild coat off a hook [look 55004]
  * The Countess's emergency silks, kept in her boat bag [look 55008, price 15]
notify 10 coins: Rook finds Aldous Graves's old coin purse in the tower, and gives it to you.
PLAYER (thinks): Marisol is home. Velmora is waking, or about to forget forever. One day left.
rewards
next episode
