// SPDX-License-Identifier: GPL-2.0-or-later
// How to start, asked before the program looks for a box: where no box was chosen yet,
// the page offers to connect the box (the browser's port chooser) or the practice box;
// where the browser has no Web Serial, it says so once and offers the practice box.
import { RequestPort } from "./serial.js";

const $ = (id) => document.getElementById(id);

const kTexts = {
  welcome:
    "はじめに、温度をはかるぴるんをえらんでください。ぴるんを USB につないでから「ぴるんをつなぐ」をおすと、ブラウザーがポートをたずねます。",
  cancelled:
    "ぴるんがえらばれませんでした。ぴるんが USB につながっているかたしかめて、もう一度「ぴるんをつなぐ」をおしてください。れんしゅう用のぴるんでも始められます。",
  noSerial:
    "このブラウザーでは、ぴるん（シリアルポート）を使えません。Chromebook では、学校の設定でシリアルポートが止められていることがあります。" +
    "ぴるんを使うときは、学校の管理者に「Web シリアル」をゆるしてもらうか、パソコンの Chrome か Edge で開いてください。" +
    "れんしゅう用のぴるんなら、このまま使えます。",
};

// Shows the question and resolves with the box the teacher chose: "serial" or "sim:room".
function Ask(withSerial) {
  const dialog = $("welcome");
  const text = $("welcome-text");
  const connect = $("welcome-connect");
  const practice = $("welcome-practice");
  text.textContent = withSerial ? kTexts.welcome : kTexts.noSerial;
  connect.hidden = !withSerial;
  dialog.hidden = false;
  (withSerial ? connect : practice).focus();
  return new Promise((resolve) => {
    const done = (box) => {
      dialog.hidden = true;
      resolve(box);
    };
    connect.onclick = async () => {
      try {
        await RequestPort();
        done("serial");
      } catch {
        text.textContent = kTexts.cancelled;
        connect.focus();
      }
    };
    practice.onclick = () => done("sim:room");
  });
}

// The box to start with: `box`, or, where it is the box on Web Serial and none was chosen
// yet (or the browser has no Web Serial), the one the teacher chooses.
export async function HowToStart(box) {
  if (box !== "serial") return box;
  if (!navigator.serial) return Ask(false);
  const ports = await navigator.serial.getPorts().catch(() => []);
  return ports.length ? box : Ask(true);
}
