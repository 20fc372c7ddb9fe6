// Episode 1: The Last Lamp.
episode 1

background 60001
(overheard): A bell rings somewhere under the water. Nobody on the ferry looks up.
The night ferry slides across Lake Velmora like a needle through black silk.
Ahead, the city rises out of the water: towers, bridges, and ten thousand lamps.
PLAYER (thinks): Aunt Marisol wrote that the lamps here never go out. Not once in three hundred years.
PLAYER (thinks): She wrote a lot of things. Then she stopped writing.
ROOK (unknown): You'll want to step back from the rail. The lake likes the curious.
PLAYER (surprised): I didn't hear you come up.
ROOK: Nobody does. Ferrymen learn to walk quiet. It keeps the fog asleep.
meet ROOK
ROOK: Rook Farrow. I row the late crossings. You're Marisol's niece.
PLAYER: How do you know that?
ROOK (sad): You stand like her. Like you're listening for something the rest of us can't hear.
  * "Tell me what happened to her." [set trusted_rook, love2 +1, plot +1]
  * "I don't talk to strangers about family." [set doubted_rook, ethos2 +1]
  * "Do you always flirt with passengers?" [love2 +2, emoji laugh]
ROOK: The Guild says she drowned. Walked off the Lantern Pier in a fog and never came up.
if trusted_rook
  ROOK (sad): I don't believe it. Marisol knew the lake better than I do.
  ROOK: If you need a boat, at any hour, you hang a blue lamp in your window.
end
if doubted_rook: ROOK (angry): Suit yourself. But the lake doesn't care who you talk to.
PLAYER (thinks): Three hundred years of lamps, and one drowned lamplighter. It doesn't add up.

background 60002 at 2
The ferry bumps against the Lantern Pier. Lamplighters in long grey coats wait along the promenade.
Each of them holds a pole tipped with a small, steady flame.
PIP (happy): Are you the new one? You're the new one! Everyone's been betting you wouldn't come.
PLAYER: And who are you?
PIP: Pip! Lamp-runner, third class. I carry oil and I know every alley in the Old Ward.
PIP (shy): Your aunt taught me my letters. I'm supposed to bring you to the Guild.
  * "Lead the way, Pip." [ethos1 +1, emoji heart]
  * "Did you see her, the night she vanished?" [plot +1]
PIP (sad): Nobody saw anything. The fog came in thick, and in the morning her lamp-pole was floating by the pier.
PIP: Come on. Guildmistress Graves hates to be kept waiting.

background 60004
GRAVES (neutral): So. Marisol's heir.
The Guild hall is all brass and black glass. A single great lamp hangs over the Guildmistress's desk.
GRAVES: I am Oona Graves. I keep the Lamplighters' Guild, and the Guild keeps Velmora.
GRAVES: Your aunt's post is yours if you want it. The lamp-house, the route along the Old Ward, the oath.
GRAVES (sad): I was very fond of Marisol. The lake takes the best of us.
PLAYER (thinks): She says "fond" the way people say "inconvenient."
GRAVES: Sign the roll, and I will give you her key.
You sign the Guild roll in your best hand: #VLMPlayer_name# Hollis.
GRAVES (happy): #VLMPlayer_name# Hollis. It suits the book.
GRAVES: Now the oath. Every lamplighter says it once, and means it forever.
  * "I will keep the light, whatever it costs me." [set bold_oath, ethos1 +2, emoji flame]
  * "I'll keep the light. And my eyes open." [set quiet_oath, ethos2 +2, plot +1]
if bold_oath: GRAVES (happy): Spoken like a Hollis. Reckless and lovely.
if quiet_oath: GRAVES (angry): Eyes open. Yes. Your aunt liked that phrase too.
show 61001: Aunt Marisol's key: brass, heavy, and warm as if someone had just let go of it.
GRAVES: The lamp-house is at the end of Cinder Row. Someone from the Guild will show you your route.
GRAVES: Oh, and #VLMPlayer_name#... if you find any of Marisol's papers, bring them to me. Guild property.
  * "Of course, Guildmistress." [set told_graves, ethos2 -1]
  * "I'll see what I find." [set hid_from_graves, ethos2 +1, plot +1]
notify 10 coins: The Guild pays your first week in advance.

background 60005 at 1
The canal bridges arch over water so still it looks like a second sky.
PLAYER (thinks): Somewhere in this city there's someone who knows what happened to her.
PLAYER (thinks): And someone who wants me to stop asking.
(overheard): Two lamplighters, whispering: "...third lamp this month. Graves says it's the damp."
PIP: The Guild sends a guide with every new lighter. You get to pick who walks your route.
PIP (happy): Don't tell anyone I let you choose. It's supposed to be Graves's decision.

love gender
love pick
  @sets likes_men, likes_women

meet LOVE
if male_li
  LOVE (flirty): So you're the one Graves is calling "the Hollis problem." I like you already.
  PLAYER (thinks): He has a lamplighter's coat, ink on his fingers, and the kind of smile that gets people into trouble.
end
if female_li
  LOVE (flirty): So you're the one Graves is calling "the Hollis problem." I like you already.
  PLAYER (thinks): She has a lamplighter's coat, ink on her fingers, and the kind of smile that gets people into trouble.
end
LOVE: I'm #VLMLove_name#. I walked the Old Ward with your aunt for two winters.
LOVE (sad): She was the only one in the Guild who ever answered my questions.
  * "Then answer mine. What really happened?" [plot +1, love1 +1]
  * "Two winters? Then you must miss her too." [love1 +2, emoji tear]
  * "Are you always this charming, or is it the lamplight?" [love1 +2, ethos1 +1, emoji heart]
LOVE: Walk with me. The lamps won't light themselves, and we talk better with our hands busy.

background 60002 at 3
#VLMLove_name# shows you how to lift the glass, trim the wick and coax the flame awake.
LOVE (happy): Gently. Lamps are like people. Rush them and they sulk.
PLAYER (happy): And if I'm gentle?
LOVE (flirty): Then they burn for you all night.
PLAYER (thinks): I am not blushing. It's the heat of the lamp.
At the end of the promenade stands the oldest lamp in Velmora: the Founders' Flame, in a cage of black iron.
(overheard): Somewhere across the water, the drowned bell rings again. Closer, this time.
(shake): The Founders' Flame gutters, shrinks to a blue bead, and goes out.
LOVE (surprised): No. No, that lamp has never...
PIP (surprised): It's out! The Founders' Flame is out!
LOVE: Quick, before the fog comes. What do we do?
PLAYER (timer 8): The fog is already rolling off the lake. Decide!
  * Relight it with your own flame [set bold_oath, ethos1 +2, plot +1]
  * Pull #VLMLove_name# back from the fog [love1 +2]
  * Grab the black glass left in the cage [plot +2, ethos2 +1]
The fog swallows the promenade for one long, cold breath, then slides back into the lake.
When it is gone, the Founders' Flame is burning again, as if nothing had happened.
LOVE (sad): The fog doesn't take things, #VLMPlayer_name#. It takes the memory of them.
LOVE: Ask anyone on this promenade tomorrow whether the Founders' Flame went out. Nobody will remember.
PLAYER: I'll remember.
LOVE (shy): ...Yes. I think you might. That's what worries me.

background 60003
The lamp-house on Cinder Row is narrow and tall, all stairs and shelves and glass.
Everything smells of lamp oil, cedar and dust. Marisol's coat still hangs by the door.
WICK (pet): Mrrrow.
A one-eyed grey cat sits on the stairs, judging you.
PLAYER (thinks): A cat. Nobody said anything about a cat.
  * Feed the cat [set fed_wick, ethos1 +1, emoji heart]
  * Ignore the cat [ethos2 +1]
if fed_wick: The cat eats, purrs once, and leads you upstairs as if it owns the place.
PLAYER (thinks): Aunt Marisol, what were you hiding in here?
hidden objects
PLAYER (happy): Her spare key, her pocket watch, a bottle of something green... and a loose board under the desk.
show 61002: A letter in Marisol's hand, folded very small: "If you are reading this, I did not drown."
PLAYER (surprised): She didn't drown.
  * Read it all, now [set read_letter, plot +2]
  * Hide it for later [ethos2 +1]
if read_letter
  > "Someone in the Guild is putting out the old lamps on purpose. Each lamp that dies lets the fog take a little more of what Velmora remembers."
  > "Trust the lake more than the Guild. Find the Drowned Quarter. Your aunt, M."
end
journal: Night one. The Founders' Flame went out and nobody will remember it. Marisol wrote that she did not drown. Someone in the Guild is lying.
collect 1 piece 0
  * Keep the coloured glass shard [set piece1]
  * Leave it in the frame [set left_piece1]
if piece1: PLAYER (thinks): A shard of stained glass, blue as the lake at noon, tucked into the letter.
if left_piece1: PLAYER (thinks): A shard of stained glass, blue as the lake at noon. It can stay where Marisol put it.

background 60006
It is nearly dawn when you finally sit down on Marisol's narrow bed.
PLAYER (thinks): Graves wants her papers. The ferryman wants me to trust the lake. And #VLMLove_name#...
PLAYER (thinks): #VLMLove_name# looked at the dead lamp like #he/she# had seen it happen before.
A knock at the window. Not the door: the window, three floors up.
LOVE (happy): Don't scream. I climbed the drainpipe. Terrible idea, excellent view.
LOVE: I couldn't sleep. I wanted to know you were all right.
LOVE (premium): There's a place above the rooftops where you can see every lamp in the city at once. Come with me?
  @sale Climb to the rooftop with #VLMLove_name# and watch every lamp in Velmora wake at dawn, for 20 diamonds.
  * Climb out onto the roof [price 20, set rooftop_kiss, love1 +3, emoji heart] -> roof
  * "Not tonight. Stay a minute, though." [love1 +1] -> stay

== roof ==
background 60010 at 2
From the top of the Lantern Spire, Velmora is a bowl of stars set in black water.
LOVE (flirty): Marisol brought me up here once. She said it was the only place she could think.
LOVE (shy): I've never brought anyone else.
PLAYER (flirty): Is this the part where you tell me all your secrets?
LOVE (flirty): This is the part where I kiss you. Secrets are for the second date.
The first light of morning touches the lake, and for a moment the whole city glows gold.
notify: #VLMLove_name# will remember this. So will you.
-> dawn

== stay ==
LOVE (happy): A minute. I can do a minute.
#VLMLove_name# sits on the windowsill and tells you about the Old Ward until your eyes close.

== dawn ==
background 60006
PLAYER (thinks): Whatever this city is hiding, I am not leaving until I find it.
change PLAYER nickname: Lamplighter
(overheard): Downstairs, someone pushes an envelope under the door, and hurries away on quiet feet.
show 61006: An envelope sealed with black wax. Inside, one line: "The Countess Varga requests the company of Marisol Hollis's heir."
meet ISOLDE
PLAYER (thinks): The Countess. Everyone on the ferry talked about her. The richest woman on the lake, and the last of the founders' families.
  * Accept the invitation at once [set met_isolde_early, love3 +1] -> conservatory
  * Ask Rook about her first [set trusted_rook, love2 +1]

background 60002
ROOK: The Countess? She pays the ferrymen double to row her guests the long way round, so they arrive impressed.
ROOK (shy): She's not cruel. But nothing she gives is free. Remember that when she smiles at you.
PLAYER: Noted. Will you row me over anyway?
ROOK (happy): For you, the short way.

== conservatory ==

background 60031
ISOLDE (neutral): Marisol's heir. You have her jaw. Stubborn.
Countess Isolde Varga receives you among the glass and orchids of her conservatory, in a gown the colour of wine.
ISOLDE: Your aunt came to me the week before she vanished. She asked me about my family's oldest lamp.
ISOLDE (sad): I told her it was a legend. I was wrong to.
ISOLDE: Tell me, #VLMPlayer_name#. Do you believe the old stories? That the lamps hold back the fog?
  * "I watched one go out last night. I believe it." [plot +1, love3 +1]
  * "I believe in what I can prove." [ethos2 +1]
  * "I believe you know more than you're saying, Countess." [love3 +2, emoji wow]
ISOLDE (flirty): Clever. Marisol warned me you would be.
if met_isolde_early: ISOLDE (happy): And prompt. I do like prompt.
ISOLDE: Answer me a riddle, as your aunt did on her first visit. The Vargas always test their guests.
ISOLDE (challenge, timer 15, green): What is lit in the dark, keeps the dark away, and dies the moment you hold it too close?
  * A candle [ethos1 +1]
  * A memory [set solved_riddle1, igc +1, plot +1, love3 +1, green]
  * A lamplighter [ethos2 +1]
if solved_riddle1: ISOLDE (surprised): A memory. Exactly what Marisol said. Almost word for word.
ISOLDE: My masquerade is in three nights. Every lamplighter of rank will be there, and Oona Graves among them.
ISOLDE (flirty): Wear something unforgettable. In Velmora that is harder than it sounds.
wardrobe PLAYER outfit: Marisol's wardrobe still has a few surprises.
  * Lamplighter's grey coat [look 55004]
  * Marisol's green travelling dress [look 55005]
  * Midnight velvet, with silver lamps stitched at the hem [look 55009, price 25, set wore_velvet]
if wore_velvet: ISOLDE (surprised): Now THAT is a look Velmora will remember, fog or no fog.

background 60013
Rook's boat waits at the conservatory steps, a blue lamp swinging at the bow.
ROOK (happy): The Countess keeps late hours. So do I.
if trusted_rook: ROOK: You hung no blue lamp, but I thought you might want a ride anyway.
ROOK: Row or talk? I'm good at one of them.
  * "Tell me about the drowned bell." [plot +1, love2 +1]
  * "Just row. I like the quiet." [love2 +2, ethos2 +1]
ROOK (sad): There's a whole quarter of the old city under this lake. The first lamps were lit down there.
ROOK: When the water rose, they left the lamps burning. Some say they still burn.
PLAYER (thinks): Find the Drowned Quarter, Marisol wrote. Under the lake.
Something glints in the bilge water at your feet: another shard of coloured glass.
collect 1 piece 1
  * Fish it out [price 5, set piece2]
  * Leave it to the lake [set left_piece2]
if piece2: ROOK: You'll want to keep that. Marisol was collecting them. She never said why.
if left_piece2: ROOK: Leaving it? Marisol fished those out of every puddle in the city. She never said why.
PLAYER: Rook... would you take me under the lake?
ROOK (surprised): Down there? Nobody goes down there.
ROOK (shy): ...Ask me again when you trust me. Really trust me.

background 60003
phone call ROOK
phone answer ROOK
ROOK (call): Lamp-house telephone still works, then. Good. Listen.
PLAYER (call): Rook? You only just dropped me off.
ROOK (call): The Guild sent a runner to the lamp-house while you were out. Check your desk.
phone hangup ROOK
The desk drawers are open. Marisol's papers are gone, every one of them.
if told_graves: PLAYER (angry): I told Graves I would bring them to her. She didn't even wait.
if hid_from_graves: PLAYER (thinks): Good thing the letter is in my pocket and not in that drawer.
phone text LOVE
LOVE (sms): Saw a Guild runner on Cinder Row. Are you all right?
  * "They took her papers. Come over?" [love1 +2, emoji heart]
  * "I'm fine. Watch Graves for me." [plot +1, ethos2 +1]
LOVE (sms): Stay inside tonight. The fog is thick and it's hungry.
phone hangup LOVE
continue
PLAYER (thinks): One dead lamp. One letter. One key. And three people who each know a piece of the truth.
PLAYER (thinks): Fine, Velmora. Let's see who remembers what.
rewards
next episode
