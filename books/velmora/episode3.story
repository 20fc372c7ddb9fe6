// Episode 3: The Masquerade at Varga House.
episode 3

background 60003
PLAYER (thinks): Two nights of lighting lamps and watching shadows. Tonight, the shadows come to a party.
WICK (pet): Mrrow?
PLAYER (happy): No, Wick, you are not invited.
WICK (pet): Hsss.
PLAYER (thinks): Everyone's a critic.
if ep1.fed_wick: PLAYER (thinks): He's been sleeping on Marisol's coat every night since I fed him. I think he misses her too.
A parcel waits on the doorstep, tied with wine-red ribbon. Inside: three masks, and a card.
> "Choose the face you want Velmora to see. I.V."
visual choice: Which mask will you wear to the masquerade?
  * The silver fox: clever, and everyone knows it [image 62001, set mask_fox]
  * The raven: black feathers, and a beak like a blade [image 62002, set mask_raven]
  * The moth: pale wings, drawn to every flame [image 62003, set mask_moth]
change PLAYER front1 57001
if mask_fox: PLAYER (happy): The fox it is. Let them wonder what I know.
if mask_raven: PLAYER (happy): The raven. Marisol always said Hollises were carrion birds: we turn up where things have died.
if mask_moth: PLAYER (happy): The moth. Drawn to the flame. Fitting, for a lamplighter.
if ep1.wore_velvet
  PLAYER (thinks): And Marisol's midnight velvet, with its little silver lamps. If I'm going to be looked at, I'll be looked at properly.
  change PLAYER outfit 55009
end
wardrobe PLAYER outfit: Or something else for the ball?
  * Keep what I'm wearing [look 55003]
  * Guild formal greys [look 55006]
  * The Varga red, lent by the Countess [look 55010, price 20, set wore_velvet]

background 60007 at 1
Varga House is ablaze. Every window is lit, every lamp polished, every mirror doubled.
The ballroom floor is black marble veined with gold, like lamplight on the lake.
(overheard): "...the Hollis heir, they say. Came on the night ferry. The Founders' Flame..." "The what?"
(overheard): "The Founders' Flame? What about it? It's never gone out."
PLAYER (thinks): They don't remember. Three days, and the whole city has forgotten.
ISOLDE (happy): #VLMPlayer_name#. You chose well.
if mask_fox: ISOLDE (flirty): The fox. I'd have bet on it. You have that look of a creature that has found the henhouse door open.
if mask_raven: ISOLDE (flirty): The raven. Bold. Half the Guild will think you've come for their souls.
if mask_moth: ISOLDE (flirty): The moth. I hoped you'd choose it. It was Marisol's favourite too.
if wore_velvet: ISOLDE (surprised): And that gown. You are the only thing in this room brighter than my chandeliers.
ISOLDE: Oona Graves is by the fountain. She has not taken her eyes off you since you came in.
meet ISOLDE
GRAVES (happy): #VLMPlayer_name#. How festive.
GRAVES: You have been busy. The archive, the bell tower, the ferryman's boat.
if ep2.chased_shadow: GRAVES (angry): And I believe you have something of mine. A little piece of glass.
if ep2.stood_guard: GRAVES: I hear you kept your head in the fog. Not everyone does.
GRAVES (sad): Velmora is a fragile city. It floats on memory. Take away the wrong memory and it sinks.
  * "Or take away the right one, and it finally sees you clearly." [ethos1 +2, plot +1]
  * "Then stop feeding it to the fog." [ethos1 +1, emoji angry]
  * Smile and say nothing [ethos2 +2]
GRAVES: Enjoy the dancing, Lamplighter. Dancing is very good at making people forget.

background 60007 at 2
The orchestra strikes up a waltz. Masks turn towards you like moths to a lamp.
LOVE (flirty): There you are. I've been looking for the most dangerous person in the room.
LOVE (happy): Found them. Dance with me?
ROOK (shy): Didn't think I'd be let through the front door. The Countess insisted. Said you'd want a friendly face.
ISOLDE (flirty): And the hostess claims the first dance. House rules.
PLAYER (thinks): Three hands held out. One waltz.
  * Dance with #VLMLove_name# [set danced_love, love1 +3, emoji heart]
  * Dance with Rook [set danced_rook, love2 +3, emoji heart]
  * Dance with Isolde [set danced_isolde, love3 +3, emoji heart]
if danced_love
  LOVE (flirty): You're stepping on my feet.
  PLAYER (flirty): You're holding me too close.
  LOVE (shy): I'm not apologising for that.
  if ep1.rooftop_kiss: LOVE (flirty): Last time we were this close, there were a lot fewer people watching.
end
if danced_rook
  ROOK (shy): I learned to waltz on a rowing boat. You'll have to forgive the wobble.
  PLAYER (happy): You're doing fine. Better than fine.
  if ep2.boat_kiss: ROOK (flirty): Feels steadier than the boat. Less steady than the last time you kissed me.
end
if danced_isolde
  ISOLDE (flirty): You lead. I've led every dance in this house for ten years. I'd like to be surprised.
  PLAYER (flirty): Then hold on, Countess.
  if ep2.called_isolde: ISOLDE (shy): You came to my archive alone when I asked. I haven't stopped thinking about that.
end
The waltz ends. Over your partner's shoulder you see the Guildmistress slip through a side door.
PLAYER (thinks): Her study. If she keeps her secrets anywhere, she keeps them there.
journal: The masquerade. Nobody remembers the Founders' Flame. Graves slipped away during the waltz. I am going after her.

background 60007 at 3
The way to the study runs through the portrait gallery: three hundred years of Vargas, all of them watching.
PLAYER (thinks): Every portrait has a lamp in it. Every single one. Held, hung, hidden behind a shoulder.
ROOK (neutral): Thought you might come this way. Ferrymen know every back corridor.
ROOK: The servants say Graves has a study here. The Guild always has. Even the Vargas can't say no to it.
PLAYER: Keep watch for me?
ROOK (happy): I've kept watch on the lake for fifteen years. A corridor's nothing.
if ep1.trusted_rook: ROOK (shy): You trusted me on the ferry, before you knew a thing about me. I haven't forgotten.
if ep1.doubted_rook: ROOK (sad): You didn't trust me on the ferry. I hope I've earned a little since.
  * "You have. More than a little." [love2 +2, emoji heart]
  * "Keep watch, and we'll see." [ethos2 +1]
The last portrait in the gallery is covered with a dust sheet.
PLAYER (thinks): Every other picture is polished. Somebody wanted this one forgotten.
  * Lift the dust sheet [plot +2, ethos1 +1]
  * Leave it, there's no time [ethos2 +1]
> Under the sheet: a woman in a lamplighter's coat, holding a lamp of black glass over dark water. The brass plate reads "Aldous and Oona Graves, the last to go below."
PLAYER (surprised): Graves. Thirty years younger, and standing beside a man with the same eyes.
ROOK (sad): Aldous Graves. The one my father rowed to the tower.
PLAYER (thinks): So Oona went below once too. And came back. And has been putting out lamps ever since.
PLAYER (thinks): What did she see down there, that she'd rather the whole city forget?
LOVE (surprised): There you are. Both of you. Graves's study is the next door on the left, and she just went in.
if danced_love: LOVE (flirty): You left me on the dance floor. I'll forgive you if you survive.
if danced_isolde: LOVE (happy): The Countess is covering for you. She told half the room you've gone to powder your mask.
if danced_rook: LOVE (happy): Dancing with the ferryman. Bold choice. The whole room's talking.
LOVE: Go. I'll make a noise if anyone comes.

background 60004
The Guildmistress keeps a study in Varga House, as all the heads of the Guild have done for three hundred years.
GRAVES (shadow): (voices behind the door: Graves, and someone who never speaks above a whisper)
GRAVES (overheard): ...Aldous went down there and came back wrong. I will not go down. The black glass must keep the door shut.
GRAVES (overheard): One more lamp, and the Hollis girl will forget why she came. Then the bell can sleep.
PLAYER (surprised): She's going to put out a lamp to make me forget.
  * Slip in and take the ledger from her desk [set stole_ledger, plot +2, ethos1 +1]
  * Listen for one more minute [plot +1, ethos2 +1]
if stole_ledger: show 61005: The Guildmistress's private ledger, every dead lamp marked in red, and beside each one a name.
if stole_ledger: PLAYER (angry): Marisol's name is in it. Beside the Founders' Flame. With tomorrow's date.
GRAVES (angry): Who's there?
PLAYER (timer 5): The door handle turns!
  * Hide behind the curtains [ethos2 +2]
  * Step out and face her [set accused_graves, ethos1 +3]
if accused_graves
  PLAYER (angry): You killed my aunt. Or as good as. You fed her to the fog.
  GRAVES (surprised): Killed her? You foolish child. Marisol went down the stair of her own free will.
  GRAVES (sad): I only made sure nobody would remember she had.
  GRAVES (angry): Leave this house. Leave Velmora, while you still know the way to the ferry.
end
PLAYER (thinks): Down the stair. Of her own free will. Marisol, what did you find?
collect 1 piece 3
  * Take the shard from her windowsill [set piece4]
  * Leave it, there's no time
if piece4: PLAYER (thinks): The fourth piece. A figure, holding a lamp over dark water.

background 60031
ISOLDE (sad): You're shaking. Sit. Breathe. Tell me.
PLAYER: Graves said Marisol went down the stair. Under the bell tower. Alive.
ISOLDE (surprised): Then she may still be down there.
LOVE (neutral): If anyone could survive under the lake, it's a Hollis.
ROOK (neutral): I can row us to the tower. Getting down the stair is another thing.
ISOLDE: The bell. The chronicles say the bell opens the way. But the Guild took the clapper out a hundred years ago.
if ep2.searched_archive: PLAYER: The chronicles said the founders built the bell to open the way below. It's a door. Marisol told me in a dream.
if ep2.searched_bell: PLAYER: The plans showed a stair going down past the cellar. The bell must be the lock on it.
ISOLDE: Whatever we do, we do it tomorrow night. Graves will put out another lamp before dawn.
LOVE (shy): Then we have tonight.
ISOLDE (flirty): The balcony is empty, #VLMPlayer_name#. The night is clear. And someone in this room would very much like a word alone with you.
LOVE (premium): Step out onto the balcony under the masquerade lanterns.
  @sale Unlock the balcony scene: a moonlit confession with the one you danced with, for 25 diamonds.
  * Step onto the balcony [price 25, set balcony_scene, love1 +1, love2 +1, love3 +1] -> balcony
  * Stay with the others and plan [plot +1] -> plan

== balcony ==
background 60007 at 3
The masquerade lanterns sway in the wind off the lake. Below, the city glitters.
if danced_love
  LOVE (shy): I should tell you something. I was there the night Marisol went to the tower. I rowed her out.
  LOVE (sad): Graves made me forget, and the fog took it. It only came back tonight, when you looked at me.
  LOVE (flirty): You make me remember things, #VLMPlayer_name#. That's terrifying. And I don't want it to stop.
end
if danced_rook
  ROOK (shy): I'm not a balcony man. I'm a boat man. But I'll say it up here, once, so you know.
  ROOK: Whatever's down there, I'm not letting you go down alone.
  ROOK (flirty): And after, if there's an after, I'd like to row you somewhere with no fog at all.
end
if danced_isolde
  ISOLDE (shy): Three hundred years of Vargas keeping secrets. I'm tired of it.
  ISOLDE: So here is mine: I have wanted to kiss you since you walked into my conservatory and told me I knew more than I was saying.
  ISOLDE (flirty): I did. I do. Come here.
end
The lanterns hum. For one moment, nobody in Velmora is forgetting anything.
-> plan

== plan ==
background 60031
PLAYER (thinks): Tomorrow night, the tower. Tonight, what's left of the party.
PIP (happy): #VLMPlayer_name#! I sneaked in through the kitchens! The cook gave me eleven tarts!
PIP (surprised): Why is everyone looking so serious?
  * "We're going under the lake, Pip." [set warned_pip, plot +1]
  * "Grown-up business. Save me a tart." [ethos2 +1, emoji laugh]
if ep2.warned_pip: PIP (shy): You told me to stay away from the fog. I did. Mostly.
PIP: I can get into the bell tower. There's a drain the Guild forgot about. I'm small enough.
ROOK (angry): Absolutely not.
LOVE (angry): Pip, no.
ISOLDE (neutral): The boy stays here. That is not a debate.
PIP (sad): ...Fine.
PLAYER (thinks): He said "fine" exactly the way I say it when I have no intention of listening.
ISOLDE (neutral): Tomorrow, then. Rook brings the boat. #VLMLove_name# brings the Guild keys.
LOVE (surprised): I don't have the Guild keys.
ISOLDE (flirty): You will by tomorrow. You have very clever fingers. I have watched you trim lamps.
ROOK (happy): And you, #VLMPlayer_name#? What do you bring?
  * "Marisol's key, and her letter." [plot +1, ethos2 +1]
  * "Myself. That'll have to do." [ethos1 +2, emoji flame]
  * "The glass shards. I think they fit together." [plot +2]
ISOLDE: Then go home and sleep. The lake will still be there tomorrow. It always is.
background 60002 at 2
The promenade is quiet on the way home. The lamps burn low and steady, and the fog keeps its distance.
if ep2.stood_guard: LOVE (shy): Walk you home? I'm getting good at not letting go of your hand.
if ep2.chased_shadow: PLAYER (thinks): The black glass hums louder here, close to the water. It knows where it wants to go.
change PLAYER front1 57000
notify 10 coins: The Countess slips a purse into your hand. "For oil. And boats."
(overheard): At the edge of the lake, somewhere in the dark, a lamp goes out.
PLAYER (sad): Graves kept her word. One more lamp.
PLAYER (thinks): I remember Marisol. I remember the Founders' Flame. I remember you, #VLMLove_name#, on the roof.
if accused_graves: PLAYER (thinks): And I remember the look on Graves's face when I called her a murderer. She was afraid.
PLAYER (thinks): I'm not forgetting. Not this time.
rewards
next episode
