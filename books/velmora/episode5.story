// Episode 5: Lightfall.
episode 5

background 60003
Dawn of the last day. The lamp-house is full: wet coats on every chair, and a cat on every lap he can find.
WICK (pet): Mrrrrow!
MARISOL (happy): Wick. Oh, Wick, you enormous lump.
if ep4.found_marisol: PLAYER (happy): A year under the lake, and the first thing she does is scratch the cat behind the ears.
if ep4.took_black_glass
  PLAYER (sad): The black glass sits on the kitchen table, humming. I can hear every name inside it when I close my eyes.
  MARISOL (sad): You carried it up. Now you know why I couldn't leave it.
end
if ep4.broke_black_glass
  PLAYER (happy): Outside, all night, people have been knocking on neighbours' doors. "Do you remember? Do you remember too?"
  MARISOL (happy): You gave them back. All of it. The grief too, but all of it.
end
if ep4.saved_pip: PIP (happy): I climbed the drain first! Tell them, #VLMPlayer_name#! Tell them I climbed it first!
ISOLDE (neutral): Graves will go to the Founders' Flame at dusk. The Guild will be with her.
ROOK: Not all the Guild. Half the lamplighters woke up this morning remembering things she made them forget.
LOVE (neutral): The other half will do what she says. They always have.
MARISOL: Then we need the people of Velmora at the pier tonight. All of them. With lamps.
PLAYER (thinks): A whole city, holding lamps. If Graves puts out the Founders' Flame with every lamp in Velmora around her...
  * "We light every lamp in the city at once." [set lit_all, plot +2, ethos1 +2, emoji flame]
  * "We go to Graves and talk to her first." [ethos2 +2, plot +1]
journal: The last day. Marisol is home. Graves will put out the Founders' Flame at dusk. We are going to light every lamp in Velmora against her.

background 60004
The Guild hall at noon. Half the lamplighters stand on one side of the great lamp, half on the other, and nobody is speaking.
LOVE (neutral): I brought the Guild keys. Don't ask me how. Ask me later, when it's funny.
PLAYER: Lamplighters of Velmora. Three nights ago, the Founders' Flame went out. Some of you remember it now.
(overheard): A murmur. Then a voice from the back: "I remember. I was on the promenade. I remember it going dark."
(overheard): Another: "So do I." And another. And another.
GRAVES (shadow): (the Guildmistress's chair stands empty, a sliver of black glass missing from the desk)
LOVE (surprised): She's already gone. She took the glass.
PLAYER: Then we go to the pier. Everyone who remembers, bring your poles. Everyone who doesn't, come anyway.
  * "I'm asking, not ordering. Come if you believe me." [ethos2 +2, love1 +1]
  * "Your oath was to keep the light. Keep it tonight." [ethos1 +2, plot +1]
if ep1.bold_oath: PLAYER (thinks): Whatever it costs me. I said it and I meant it.
if ep1.quiet_oath: PLAYER (thinks): I said I'd keep my eyes open. They're open now. Wide open.
(overheard): One by one, then all at once, the lamplighters lift their poles.
phone text ISOLDE
ISOLDE (sms): The Varga boats are out. Every window of my house is lit. Where do you want me?
  * "On the pier, by me." [love3 +2, emoji heart]
  * "With Rook and the boats." [plot +1]
ISOLDE (sms): Then that is where I'll be. Don't start without me, darling.
phone hangup ISOLDE
continue
LOVE (shy): Before we go. Whatever happens at the pier, I wanted you to know: the Guild was grey before you came. You made it gold.
  * "You made it bearable." [love1 +2, emoji heart]
  * "Save the speeches for after, #VLMLove_name#." [ethos1 +1, emoji laugh]

background 60011 at 2
Market Street by day. You go from stall to stall, door to door, with Pip and a bag of wicks.
(overheard): A fishwife: "The Hollis girl? The one who came on the ferry? I remember her. I remember everything, now."
PIP (happy): Mister Tull remembered his daughter! He cried! She cried! Everybody cried!
if ep4.broke_black_glass: PIP (happy): Everyone remembers you, #VLMPlayer_name#. You're famous. Can I have your autograph?
if ep4.took_black_glass: PIP (sad): People keep saying they feel like they've lost something and can't think what. Is that the glass?
PLAYER: Tonight, at dusk. Bring a lamp. Any lamp. Tell everyone.
PIP: Everyone-everyone?
PLAYER (happy): Everyone-everyone.
PIP (shy): #VLMPlayer_name#? When this is over, can I be a lamplighter? A real one? Not third class?
  * "First class, Pip. I'll sign the roll myself." [ethos1 +1, emoji heart]
  * "Ask me when you can reach the high lamps." [ethos2 +1, emoji laugh]
PIP (happy): I'm going to grow. You'll see. I'm going to be the tallest lamplighter in Velmora.
Under the last stall, half buried in fish scales, something glints blue and gold.
collect 1 piece 6
  * Pick up the glass piece [set piece7]
  * Leave it for the fishwife
if piece7: PLAYER (thinks): The seventh piece. A crowd of tiny figures, each one holding a light.

background 60031
ISOLDE (neutral): You will want to look the part tonight. Velmora follows people who look like they know what they're doing.
wardrobe PLAYER outfit: Isolde's dressing room. For the last night.
  * Marisol's lamplighter coat, patched at the elbows [look 55004]
  * The green travelling dress [look 55005]
  * Lightfall gold, sewn with a hundred tiny mirrors [look 55011, price 30, set bought_finale]
if bought_finale: ISOLDE (surprised): You'll catch every lamp in the city. You'll shine like the Founders' Flame itself.
ISOLDE (shy): Whatever happens tonight, #VLMPlayer_name#... I'm glad the ferry brought you.
if ep3.danced_isolde: ISOLDE (flirty): And I'm glad you let me lead. Once.

background 60013
ROOK (neutral): Boats. Every ferryman on the lake, every fishing smack, every rowing boat with a lamp on its bow.
ROOK (happy): They'll come. Ferrymen remember, even when the Guild tells us not to.
if ep2.boat_kiss: ROOK (shy): I told you a story once that I'd never told anyone. Tonight I get to finish it.
ROOK: My father went below to carry Velmora's grief. Marisol carried it a year. I'm done letting the lake take people.
  * "Then row with me tonight." [love2 +2, emoji heart]
  * "Your father would be proud of you." [love2 +1, ethos1 +1, emoji tear]

background 60013
Out on the lake, the boats spread in a long curve around the pier, a blue lamp on every bow.
ROOK (happy): Look at them. Every ferryman in Velmora, and their cousins, and their cousins' boats.
ROOK (neutral): When you lift your lamp, we lift ours. The whole lake lit at once.
if ep1.trusted_rook: ROOK (shy): You trusted me on the first night. Trust me now: we won't let the fog through.
PIP (happy): I've got a lamp too! A big one! The cook lent it to me!
MARISOL (happy): Stay close to Rook, Pip. And if you fall in, swim.
PIP: I always swim!
ISOLDE (happy): There you are. I brought the Varga lamps. All forty of them. The servants are furious.
ROOK (happy): Forty lamps and a Countess. We'll make a lamplighter of you yet.
ISOLDE (flirty): Don't be vulgar, Rook.
LOVE (happy): It's nearly dusk. Places, everyone.

background 60002 at 1
Dusk. The promenade fills with people, and every one of them is holding a light.
Candles. Oil lamps. Lanterns. A child with a jam jar of fireflies. Ten thousand small flames on the edge of the black lake.
(overheard): "Do you remember the Founders' Flame?" "I remember it going out, three nights ago. I remember now."
LOVE (happy): Look at them. #VLMPlayer_name#, look at all of them.
if ep4.underwater_kiss: LOVE (flirty): Last night I kissed you under a falling lake. Tonight I get to hold your hand in front of the whole city.
if ep1.rooftop_kiss: LOVE (shy): From the roof, the first night, you could see every lamp. I think you can see more tonight.
GRAVES (neutral): Very pretty.
The Guildmistress stands before the Founders' Flame, a sliver of black glass in one hand, the Guild in grey behind her.
GRAVES (sad): You don't know what you're doing. When it comes back, all of it, the grief will drown this city faster than the lake.
PLAYER: Then we'll carry it together. That's what a city is for.
GRAVES (angry): I carried it! Thirty years! I watched Aldous break and I carried it so none of you would have to!
if ep4.took_black_glass: PLAYER (sad): I know. I've carried it for one day, and I know.
if ep3.accused_graves: PLAYER: I called you a murderer. I was wrong. You were trying to save us. You just didn't ask us first.
GRAVES (timer 8): She raises the black glass over the Founders' Flame. Stop her!
  * Step between Graves and the flame [ethos1 +3, plot +1]
  * Lift your lamp, and let the whole promenade lift theirs [set lit_all, plot +2, ethos2 +1]
  * Hold out your hand to her [ethos2 +3, plot +1]
if lit_all
  Ten thousand lamps go up at once, and the light rolls across the lake like a tide.
  The fog comes off the water to meet it, and for the first time in three hundred years, the fog goes back.
end
(shake): The black glass in Graves's hand cracks down the middle.
GRAVES (sad): ...Oh. Aldous. I remember you laughing. I had forgotten you ever laughed.
MARISOL (sad): Oona. Come home. It's over.
PLAYER (thinks): The woman who put out forty lamps sits down on the pier and weeps, and nobody stops her.
  * Spare her: she stays, and lights lamps beside us [set spared_graves, ethos2 +2, emoji heart]
  * Send her away on the morning ferry [set exiled_graves, ethos1 +2]
if spared_graves
  GRAVES (sad): You would let me stay? After everything?
  PLAYER: Velmora needs lamplighters who know what it costs. You know better than anyone.
  change GRAVES nickname: Oona
end
if exiled_graves
  GRAVES (sad): The morning ferry, then. Somewhere with no lake. Somewhere that doesn't remember me.
  ROOK (neutral): I'll row her out myself. Somebody should see her off kindly.
end
show 61001: Marisol's brass key, warm in your hand, as if someone had only just let go of it.
MARISOL (happy): The lamp-house is yours, #VLMPlayer_name#. It always was going to be.
The last piece of stained glass lies at the foot of the Founders' Flame, where the black glass fell.
collect 1 piece 7
  * Take the last piece [set piece8, price 5]
  * Let the Flame keep it
if piece8: PLAYER (happy): Eight pieces. A window, the colour of the lake at noon: a lamplighter holding a flame over a city that remembers.

background 60010 at 2
Later, when the crowds have gone home and the lamps burn steady, you climb the Lantern Spire one last time.
PLAYER (thinks): Whoever comes up these stairs after me, I know who I want it to be.
  * Wait for #VLMLove_name# [set chose_love_end, love1 +2] -> end_love
  * Wait for Rook [set chose_rook_end, love2 +2] -> end_rook
  * Wait for Isolde [set chose_isolde_end, love3 +2] -> end_isolde

== end_love ==
LOVE (shy): I thought I'd find you up here. It's where Marisol used to come to think.
if ep3.danced_love: LOVE (flirty): You danced with me at the masquerade when you could have danced with anyone in Velmora.
if ep3.balcony_scene: LOVE (shy): I told you on the balcony I rowed Marisol out. You forgave me. I still don't know how.
if male_li: LOVE (flirty): Stay. Be a lamplighter with me. I'll teach you every street, and you'll teach me to stop being afraid of remembering, he says.
if female_li: LOVE (flirty): Stay. Be a lamplighter with me. I'll teach you every street, and you'll teach me to stop being afraid of remembering, she says.
PLAYER (flirty): You had me at "the lamps won't light themselves."
-> epilogue

== end_rook ==
ROOK (shy): Climbed all those stairs. I'm a boat man. My legs are not happy with you.
if ep2.boat_kiss: ROOK (flirty): Though I'd climb a few more for another night on the water like that one.
if ep3.danced_rook: ROOK (happy): You waltzed with a ferryman in front of the whole Guild. Nobody's going to let me forget that. I hope.
ROOK: The lake's quiet now. Quiet for good, I think. Come out on it with me. Tomorrow, and the day after.
PLAYER (flirty): And the day after that?
ROOK (flirty): I'll row you anywhere you want to go. Or nowhere, slowly.
-> epilogue

== end_isolde ==
ISOLDE (flirty): A Countess does not climb stairs. And yet here I am, out of breath, on top of a tower, for you.
if ep3.danced_isolde: ISOLDE (shy): You let me lead once. I'd like to spend a long time learning to follow you.
if ep1.solved_riddle1: ISOLDE (happy): A memory, you said, the day we met. Lit in the dark, keeps the dark away. You were right.
ISOLDE: Three hundred years of Vargas keeping secrets. I would like the next three hundred to be different. Starting with you.
PLAYER (flirty): Is that a proposal, Countess?
ISOLDE (flirty): It is an invitation. The Vargas always start with an invitation.
-> epilogue

== epilogue ==
PLAYER (thinks): And what about me? Do I stay?
  * Stay, and keep the lamps of Velmora [set stayed_lamplighter, ethos1 +1]
  * Sail away on the ferry, and come back when the lamps call [set sailed_away, ethos2 +1]
if stayed_lamplighter: PLAYER (happy): I stay. Someone has to keep the light. It may as well be a Hollis.
if sailed_away: PLAYER (happy): I'll go, for a while. But I'll come back. Velmora will remember me, and I'll remember Velmora.
if spared_graves: (overheard): Below the tower, an old woman in a grey coat lights a lamp on the promenade, slowly, carefully, as if it matters.
if exiled_graves: (overheard): On the morning ferry, a grey coat at the rail, looking back at a city that remembers her.
if ep4.broke_black_glass: The whole city sleeps tonight with its memories safe in its own keeping, grief and joy together.
if ep4.took_black_glass: On the kitchen table in the lamp-house, the black glass has finally stopped humming. Everything in it has gone home.
notify 50 coins: The Guild of Lamplighters pays its thanks. Velmora remembers you.
background 60006
Much later, in the narrow bed under the eaves of the lamp-house, you lie awake listening to the city.
WICK (pet): Mrrp.
PLAYER (thinks): Wick is asleep on my feet. Marisol is snoring downstairs. Out on the lake, a bell rings, once, and then is quiet.
if chose_love_end: PLAYER (thinks): And tomorrow #VLMLove_name# will be waiting on the promenade, with two lamp-poles and that smile.
if chose_rook_end: PLAYER (thinks): And tomorrow a blue lamp will be swinging at the bottom of Cinder Row, waiting for me.
if chose_isolde_end: PLAYER (thinks): And tomorrow there will be a black wax envelope under the door, in the Countess's hand.
journal: The last night. The lamps are lit. The fog has gone back to the lake. I remember everything, and so does Velmora.
MARISOL (happy): Well done, #VLMPlayer_name#. Well done, little lamplighter.
PLAYER (happy): Goodnight, Aunt Marisol.
MARISOL (happy): Goodnight. Keep the light.
The lamps of Velmora burn all night, and in the morning, everyone remembers.
rewards
next episode
